// The score language: what each statement writes into the patterns (notes,
// volumes, chord tones, pad voicings and voice leading, effects, rolls,
// swing, echoes and their fades, phrase placement, releases, speed and break
// effects, mix levels) and the line each mistake is reported on.
#include "content/music/score.h"

#include <gtest/gtest.h>

static const std::string header =
    "tempo 125 6\n"
    "channels a b c d\n"
    "inst p pluck\n"
    "inst k kick\n";  // lines 1-4

static bool Build(const std::string &body, XmModule *m, std::string *error)
{
    Score score;
    return Score_parse(header + body, &score, error) && Score_build(score, m, error);
}

static XmModule Module(const std::string &body)
{
    XmModule m;
    std::string error;
    EXPECT_TRUE(Build(body, &m, &error)) << error;
    return m;
}

static const XmCell &Cell(const XmModule &m, int position, int row, int channel)
{
    const XmPattern &p = m.patterns[m.orders[position]];
    return p.cells[size_t(row) * m.channels + channel];
}

static int Note(int midi) { return midi - 11; }  // XM C-0 = 1 is MIDI 12

TEST(MusicScore, MistakesAreReportedWithTheirLine)
{
    struct Case {
        std::string body;
        std::string error;
    };
    const Case cases[] = {
        {"bogus 1\n", "line 5: unknown statement 'bogus'"},
        {"\n# comment\nline v zz p : c4\n", "line 7: unknown channel 'zz'"},
        {"line v a nope : c4\n", "line 5: unknown instrument 'nope'"},
        {"line v a p : h4\n", "line 5: bad token 'h4'"},
        {"line v a p : c4@70\n", "line 5: bad volume in 'c4@70'"},
        {"line v a p : c4,4x7\n", "line 5: bad effect in 'c4,4x7'"},
        {"line v a p : c4,a47\n", "line 5: bad effect in 'c4,a47'"},
        {"line v a p : c4,4471\n", "line 5: bad effect in 'c4,4471'"},
        {"drums v a k swing=16 : X\n", "line 5: bad swing"},
        {"line v a p echo=b:3:50:16 : c4\n", "line 5: bad echo 'b:3:50:16'"},
        {"line v a p step=0 : c4\n", "line 5: bad number in options"},
        {"line v a p size=2 : c4\n", "line 5: unknown option 'size=2'"},
        {"pad v a,b p spread=200\n", "line 5: bad spread"},
        {"drums v a k : X.q.\n", "line 5: bad drum step 'q'"},
        {"prog x Am Hm\n", "line 5: bad chord 'Hm'"},
        {"section s rows=300\n", "line 5: bad section numbers"},
        {"line v a p : c4\nplay v\n", "line 6: play belongs to a section"},
        {"order nowhere\n", "line 5: unknown section 'nowhere'"},
        {"section s rows=16\n", "a score needs channels and an order"},
    };
    for (const Case &c : cases) {
        XmModule m;
        std::string error;
        EXPECT_FALSE(Build(c.body, &m, &error)) << c.body;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.body << " gave: " << error;
    }
}

TEST(MusicScore, LineNotesHoldsRestsAndKeyOffs)
{
    XmModule m = Module("line v a p step=2 : c4 - d#4@32 ^ . e4*2 g4\n"
                        "section s rows=32\n  play v\n  play v +2 from=16\n"
                        "order s\n");
    struct Want {
        int row, note, volume;
    };
    const Want want[] = {
        {0, Note(60), 0x50}, {2, 0, 0}, {4, Note(63), 0x30}, {6, XM_NOTE_OFF, 0}, {8, 0, 0},
        {10, Note(64), 0x50}, {12, 0, 0}, {14, Note(67), 0x50},
        {16, Note(62), 0x50},  // the second play, a tone up, overrides the loop from row 16
        {20, Note(65), 0x30},
    };
    for (const Want &w : want) {
        SCOPED_TRACE(w.row);
        EXPECT_EQ(Cell(m, 0, w.row, 0).note, w.note);
        EXPECT_EQ(Cell(m, 0, w.row, 0).volume, w.volume);
        if (w.note && w.note != XM_NOTE_OFF) {
            EXPECT_EQ(Cell(m, 0, w.row, 0).instrument, 1);
        }
    }
}

TEST(MusicScore, ChordTonesFollowTheProgression)
{
    // Am then F over C, 16 rows each; degrees climb from the root in octave 3.
    // N leads a semitone under the next chord's bass: B2 before C3, G#3 before A3.
    XmModule m = Module("prog x Am F/C\n"
                        "chords v a p oct=3 : 0 1 2 3 R O F N .*8\n"
                        "section s rows=32 prog=x\n  play v\n"
                        "order s\n");
    const int am[8] = {57, 60, 64, 69, 57, 69, 64, 47};  // A3 C4 E4 A4, bass A3, A4, fifth E4, B2
    const int fc[8] = {53, 57, 60, 65, 48, 60, 60, 56};  // F3 A3 C4 F4, bass C3, C4, fifth C4, G#3
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(Cell(m, 0, i, 0).note, Note(am[i])) << i;
        EXPECT_EQ(Cell(m, 0, 16 + i, 0).note, Note(fc[i])) << i;
    }
}

TEST(MusicScore, PadsVoiceChordsCloseAndDropTheFifth)
{
    XmModule m = Module("prog x Am7 Em\n"
                        "pad v a,b,c p oct=4\n"
                        "section s rows=32 prog=x\n  play v\n"
                        "order s\n");
    const int am7[3] = {67, 69, 72};  // G4 A4 C5: E is left out on three channels
    for (int ch = 0; ch < 3; ch++) {
        EXPECT_EQ(Cell(m, 0, 0, ch).note, Note(am7[ch])) << ch;
        EXPECT_EQ(Cell(m, 0, 0, ch).instrument, 1) << ch;
        for (int row : {1, 15, 17, 31})
            EXPECT_EQ(Cell(m, 0, row, ch).note, 0) << ch << " " << row;  // held between changes
    }
}

// Through a change a voice on a pitch both chords share holds it; the others
// glide to the nearest new pitch without a new attack. The pad carries on
// into the next position the same way, but strikes afresh where the song
// loops back to, since the loop arrives there with other notes.
TEST(MusicScore, PadsHoldSharedNotesAndMoveOnlyTheVoicesThatChange)
{
    XmModule m = Module("prog x Am7 C\n"
                        "pad v a,b,c p oct=4 vol=40\n"
                        "section s rows=32 prog=x\n  play v\n"
                        "order s s s\nrestart 2\n");
    struct Want {
        int position, row, channel, note, instrument, effect;
    };
    const Want want[] = {
        {0, 0, 0, Note(67), 1, 0},                 // G4 struck
        {0, 16, 0, 0, 0, 0},                       // G4 held into C
        {0, 16, 1, Note(64), 0, XM_FX_PORTAMENTO}, // A4 moves down to E4
        {0, 16, 2, 0, 0, 0},                       // C5 held into C
        {1, 0, 0, 0, 0, 0},                        // C back to Am7 at the next position:
        {1, 0, 1, Note(69), 0, XM_FX_PORTAMENTO},  // only E4 moves, up to A4
        {1, 0, 2, 0, 0, 0},
        {2, 0, 0, Note(67), 1, 0},                 // the restart position strikes all three
        {2, 0, 1, Note(69), 1, 0},
        {2, 0, 2, Note(72), 1, 0},
    };
    for (const Want &w : want) {
        SCOPED_TRACE(std::to_string(w.position) + "/" + std::to_string(w.row) + " ch " + std::to_string(w.channel));
        const XmCell &c = Cell(m, w.position, w.row, w.channel);
        EXPECT_EQ(c.note, w.note);
        EXPECT_EQ(c.instrument, w.instrument);
        EXPECT_EQ(c.effect, w.effect);
        EXPECT_EQ(c.volume, 0x10 + 40);  // the level is restated, held or not
    }
}

TEST(MusicScore, PadsWithARhythmStrikeEveryVoice)
{
    XmModule m = Module("prog x Am7 C\n"
                        "pad v a,b,c p oct=4 : x . ^ .\n"
                        "section s rows=32 prog=x\n  play v\n"
                        "order s\n");
    const int c[3] = {64, 67, 72};  // E4 G4 C5
    for (int ch = 0; ch < 3; ch++) {
        EXPECT_EQ(Cell(m, 0, 2, ch).note, XM_NOTE_OFF) << ch;
        EXPECT_EQ(Cell(m, 0, 16, ch).note, Note(c[ch])) << ch;
        EXPECT_EQ(Cell(m, 0, 16, ch).instrument, 1) << ch;
    }
}

// Tracker effects written after a token, with or without a note; drum rolls
// retrigger within the row; swing delays every second step; echoes fade out
// through the volume column while they hold.
TEST(MusicScore, EffectsRollsSwingAndFadingEchoes)
{
    XmModule m = Module("prog x C\n"
                        "line v a p : c4,447 -,44A .,A04 e4 ~g4,037\n"
                        "chords w b p oct=4 swing=2 : 0 1 2,E93 .\n"
                        "drums d c k : X.r.\n"
                        "section s rows=5 prog=x\n  play v\n  play w to=4\n  play d to=4\n"
                        "order s\n");
    struct Want {
        int row, channel, note, effect, param;
    };
    const Want want[] = {
        {0, 0, Note(60), 0x4, 0x47},  // vibrato with the note
        {1, 0, 0, 0x4, 0x4A},         // and on the held note, deeper
        {2, 0, 0, 0xA, 0x04},         // a volume slide alone
        {3, 0, Note(64), 0, 0},
        {4, 0, Note(67), 0x0, 0x37},  // the effect wins over the glide
        {0, 1, Note(60), 0, 0},
        {1, 1, Note(64), XM_FX_EXTENDED, 0xD2},  // the second step comes two ticks late
        {2, 1, Note(67), XM_FX_EXTENDED, 0x93},  // a written effect is kept
        {3, 1, 0, 0, 0},
        {0, 2, Note(60), 0, 0},
        {2, 2, Note(60), XM_FX_EXTENDED, 0x93},  // a roll: two strokes in the row
    };
    for (const Want &w : want) {
        SCOPED_TRACE(std::to_string(w.row) + " ch " + std::to_string(w.channel));
        const XmCell &c = Cell(m, 0, w.row, w.channel);
        EXPECT_EQ(c.note, w.note);
        EXPECT_EQ(c.effect, w.effect);
        EXPECT_EQ(c.param, w.param);
    }

    // Effects that act row by row go on through the rows of a longer step.
    XmModule s = Module("line v a p step=3 : c4,447 e4,ED2\n"
                        "section s rows=6\n  play v\n"
                        "order s\n");
    const int vibrato[6] = {0x47, 0x47, 0x47, 0xD2, 0, 0};
    for (int row = 0; row < 6; row++)
        EXPECT_EQ(Cell(s, 0, row, 0).param, vibrato[row]) << row;

    XmModule e = Module("line v a p step=4 echo=b:1:50:3 : c4 . ^ .\n"
                        "section s rows=16\n  play v\n"
                        "order s\n");
    for (int row = 0; row < 16; row++) {
        SCOPED_TRACE(row);
        const XmCell &c = Cell(e, 0, row, 1);
        if (row == 1)
            EXPECT_EQ(c.volume, 0x10 + 32);  // the echo, at half the note's volume
        else if (row > 1 && row < 9)
            EXPECT_EQ(c.volume, 0x83);  // fading a little every row while it holds
        else
            EXPECT_EQ(c.volume, 0);  // nothing before it, nor after its key-off at row 9
    }
}

TEST(MusicScore, EchoesAnswerLaterQuieterAndOppositeInsideThePattern)
{
    XmModule m = Module("line v a p step=2 pan=64 echo=b:3:50 : c4 . . d4\n"
                        "section s rows=8\n  play v\n"
                        "order s\n");
    EXPECT_EQ(Cell(m, 0, 0, 0).effect, XM_FX_PANNING);
    EXPECT_EQ(Cell(m, 0, 0, 0).param, 64);
    EXPECT_EQ(Cell(m, 0, 3, 1).note, Note(60));
    EXPECT_EQ(Cell(m, 0, 3, 1).volume, 0x10 + 32);
    EXPECT_EQ(Cell(m, 0, 3, 1).param, 255 - 64);
    EXPECT_EQ(Cell(m, 0, 6, 0).note, Note(62));  // its echo would fall on row 9: dropped
}

TEST(MusicScore, PhrasesPlaceByFromToSkipAndOnce)
{
    struct Case {
        const char *play;
        std::vector<int> hits;  // rows with a kick
    };
    const Case cases[] = {
        {"play v", {0, 2, 4, 6, 8, 10, 12, 14}},
        {"play v from=4 to=12", {4, 6, 8, 10}},
        {"play v once", {0, 2}},
        {"play v once skip=2", {0}},
        {"play v skip=1", {1, 3, 5, 7, 9, 11, 13, 15}},
    };
    for (const Case &c : cases) {
        XmModule m = Module(std::string("drums v a k : X.x.\nsection s rows=16\n  ") + c.play + "\norder s\n");
        std::vector<int> hits;
        for (int row = 0; row < 16; row++)
            if (Cell(m, 0, row, 0).note)
                hits.push_back(row);
        EXPECT_EQ(hits, c.hits) << c.play;
    }
}

TEST(MusicScore, VoicesThatStopAreReleased)
{
    XmModule m = Module("line v b p step=4 : c4\n"
                        "section on rows=16\n  play v\n"
                        "section off rows=16\n"
                        "order on off off\n");
    EXPECT_EQ(Cell(m, 1, 0, 1).note, XM_NOTE_OFF);
    EXPECT_EQ(Cell(m, 1, 0, 0).note, 0);  // never played: left alone
    EXPECT_EQ(Cell(m, 2, 0, 1).note, 0);  // released once only

    // The loop goes from the last position back to the restart position.
    XmModule looped = Module("line v b p step=4 : c4\n"
                             "section on rows=16\n  play v\n"
                             "section off rows=16\n"
                             "order off on\nrestart 0\n");
    EXPECT_EQ(Cell(looped, 0, 0, 1).note, XM_NOTE_OFF);
}

TEST(MusicScore, SpeedTempoAndBreakEffects)
{
    XmModule m = Module("line v a p pan=10 : c4\n"
                        "section s rows=40 speed=3 bpm=150 break=25\n  play v\n"
                        "order s s\nrestart 1\n");
    EXPECT_EQ(m.restart, 1);
    EXPECT_EQ(m.orders.size(), 2u);
    EXPECT_EQ(m.patterns.size(), 2u);
    // Channel a's effect column holds its panning, so the controls move right.
    EXPECT_EQ(Cell(m, 0, 0, 1).effect, XM_FX_SPEED);
    EXPECT_EQ(Cell(m, 0, 0, 1).param, 3);
    EXPECT_EQ(Cell(m, 0, 0, 2).effect, XM_FX_SPEED);
    EXPECT_EQ(Cell(m, 0, 0, 2).param, 150);
    EXPECT_EQ(Cell(m, 0, 39, 1).effect, XM_FX_BREAK);
    EXPECT_EQ(Cell(m, 0, 39, 1).param, 0x25);  // two decimal digits
}

TEST(MusicScore, InstrumentLevelAndGainScaleEveryNote)
{
    XmModule m = Module("gain 50\ninst q pluck vol=32\n"
                        "line v a q : c4@64 c4@32\n"
                        "section s rows=2\n  play v\n"
                        "order s\n");
    EXPECT_EQ(m.instruments[2].sample.volume, 16);
    EXPECT_EQ(Cell(m, 0, 0, 0).volume, 0x10 + 16);
    EXPECT_EQ(Cell(m, 0, 1, 0).volume, 0x10 + 8);
}

TEST(MusicScore, GlidesBendTheSoundingNoteAndPadsSpreadAcross)
{
    XmModule m = Module("prog x C\n"
                        "line v a p pan=40 : c4 ~e4\n"
                        "pad w b,c,d p oct=4 spread=60\n"
                        "section s rows=2 prog=x\n  play v\n  play w\n"
                        "order s\n");
    const XmCell &glide = Cell(m, 0, 1, 0);
    EXPECT_EQ(glide.note, Note(64));
    EXPECT_EQ(glide.instrument, 0);  // no new attack
    EXPECT_EQ(glide.effect, XM_FX_PORTAMENTO);
    EXPECT_GT(glide.param, 0);
    EXPECT_EQ(Cell(m, 0, 0, 0).param, 40);
    const int pans[3] = {68, 128, 188};  // left, centre, right around the middle
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Cell(m, 0, 0, 1 + i).effect, XM_FX_PANNING);
        EXPECT_EQ(Cell(m, 0, 0, 1 + i).param, pans[i]);
    }
}
