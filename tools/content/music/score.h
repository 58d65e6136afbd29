// The text scores of the modules. A score names the module's channels and
// synthesised instruments, chord progressions, and voices (drum grooves,
// melodic lines, chord-following lines such as basses and arpeggios, and
// held pads); sections say which voices play over which progression for how
// many rows, and the order list strings sections into the song. Each order
// position becomes one XM pattern. The syntax is described at the top of
// content/music/kv33tune.score.
#pragma once
#include "content/music/synth.h"
#include "content/music/xm_writer.h"

#include <string>
#include <vector>

enum ScoreTokenKind {
    SCORE_REST,     // "." nothing happens
    SCORE_HOLD,     // "-" the previous note goes on
    SCORE_OFF,      // "^" key-off
    SCORE_NOTE,     // a note name, value = MIDI note (c4 = 60)
    SCORE_DEGREE,   // chord tone: value 0-9 climbs the chord, 100 bass, 101 octave, 102 fifth,
                    // 103 a semitone under the next chord's bass
    SCORE_STRIKE,   // a drum hit or a pad chord
};

struct ScoreToken {
    int kind;    // ScoreTokenKind
    int value;   // as the kind says
    int volume;  // 0-64, -1 for the layer's volume
    bool slide;  // "~" before a note: glide to it from the note sounding
    int effect;  // ",Exy" after a token: tracker effect 0-35 (0-9, A-Z), -1 none
    int param;   // its parameter
};

enum ScoreLayerKind { SCORE_DRUMS, SCORE_LINE, SCORE_CHORDS, SCORE_PAD };

struct ScoreLayer {
    int kind;                       // ScoreLayerKind
    std::vector<int> channels;      // one, or one per pad note
    int instrument;                 // 1-based XM instrument
    int step;                       // rows per token
    int octave;                     // of chord tones, pad window, bass
    int volume;                     // 0-64
    int pan;                        // 0-255, -1 leaves the instrument's
    int echoChannel;                // -1 none
    int echoRows;                   // delay of the echo
    int echoPercent;                // echo volume, percent of the note's
    int echoFade;                   // volume lost a row while the echo holds, 0-15
    int swing;                      // ticks every second step is delayed by, 0 none
    int spread;                     // pads: pan step between neighbouring channels, 0-127
    std::vector<ScoreToken> tokens;
};

struct ScoreVoice {
    std::string name;
    std::vector<ScoreLayer> layers;
};

struct ScoreChord {
    int root;                // pitch class 0-11 (c = 0)
    int bass;                // pitch class of the bass note
    std::vector<int> tones;  // semitones above the root within an octave, rising, tones[0] = 0
    int rows;
};

struct ScoreProgression {
    std::string name;
    std::vector<ScoreChord> chords;
};

struct ScorePlay {
    int voice;      // index into voices
    int transpose;  // semitones
    int percent;    // volume scale
    int from, to;   // rows of the section it covers; to = -1 for the end
    int skip;       // rows of the phrase skipped at its start
    bool once;      // the phrase plays once instead of looping
};

struct ScoreSection {
    std::string name;
    int rows;          // 1-256
    int progression;   // -1 none
    int key;           // semitones added to every pitched voice
    int speed;         // 0, or ticks per row set at row 0
    int bpm;           // 0, or beats per minute set at row 0
    int breakRow;      // -1, or the row of the next position the last row breaks to
    std::vector<ScorePlay> plays;
};

struct ScoreInstrument {
    std::string name;
    std::string kind;
    SynthParams params;
};

struct Score {
    std::string title;
    int bpm, speed;
    int gain;                              // percent applied to every instrument's volume
    int restart;                           // order position the song loops to
    std::vector<std::string> channels;
    std::vector<ScoreInstrument> instruments;
    std::vector<ScoreProgression> progressions;
    std::vector<ScoreVoice> voices;
    std::vector<ScoreSection> sections;
    std::vector<int> order;                // section per position
};

// Parses a score; on a mistake returns false with "line N: what" in error.
bool Score_parse(const std::string &text, Score *score, std::string *error);
// Turns a parsed score into patterns and instruments.
bool Score_build(const Score &score, XmModule *module, std::string *error);
// Reads, parses and builds the score file at path.
bool Score_load(const std::string &path, XmModule *module, std::string *error);
