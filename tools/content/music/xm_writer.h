// FastTracker 2 Extended Module (XM) writer: version 0x0104 files with packed
// patterns, one sample per instrument, volume envelopes and delta-coded
// 16-bit sample data. The tracker name "FastTracker v2.00   " makes players
// use their FastTracker 2 behaviour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum {
    XM_NOTE_OFF = 97,       // note value of a key-off
    XM_FX_PORTAMENTO = 0x03, // 3xx: glide to the note, xx * 4 / 64 semitone a tick
    XM_FX_PANNING = 0x08,   // 8xx: set panning 0-255
    XM_FX_BREAK = 0x0D,     // Dxx: break to row xx (two decimal digits) of the next position
    XM_FX_EXTENDED = 0x0E,  // Exy: E9y retrigger every y ticks, EDy delay the note by y ticks
    XM_FX_SPEED = 0x0F,     // Fxx: below 32 ticks per row, from 32 beats per minute
    XM_MAX_ENVELOPE = 12,   // points of an envelope
};

struct XmCell {
    uint8_t note;        // 0 none, 1-96 C-0..B-7, 97 key-off
    uint8_t instrument;  // 0 none, 1-128
    uint8_t volume;      // volume column: 0 none, 0x10-0x50 set volume 0-64, 0x8y down y a row
    uint8_t effect;      // effect type, 0 with param 0 is none
    uint8_t param;       // effect parameter
};

struct XmPattern {
    int rows;                   // 1-256
    std::vector<XmCell> cells;  // rows * channels, row-major
};

struct XmEnvelope {
    int points;                    // 0-12; 0 leaves the envelope off
    uint16_t x[XM_MAX_ENVELOPE];   // ticks from the note start, rising
    uint16_t y[XM_MAX_ENVELOPE];   // 0-64
    int sustain;                   // point held until key-off, -1 none
};

struct XmSample {
    std::vector<int16_t> data;  // mono 16-bit frames
    int loopStart;              // frames; meaningful when loopLength > 0
    int loopLength;             // frames; 0 plays once
    int volume;                 // 0-64
    int finetune;               // -128..127, 1/128 semitone
    int panning;                // 0-255, 128 centre
    int relativeNote;           // semitones added to the played note
};

struct XmInstrument {
    std::string name;        // up to 22 characters
    XmSample sample;
    XmEnvelope volumeEnvelope;
    int fadeout;             // 0-4095, volume lost per tick after key-off (of 32768)
    int vibratoType;         // 0 sine, 1 square, 2 ramp down, 3 ramp up
    int vibratoSweep;        // ticks to reach full depth
    int vibratoDepth;        // 0-15
    int vibratoRate;         // 0-63
};

struct XmModule {
    std::string name;              // up to 20 characters
    int channels;                  // 2-32, even
    int speed;                     // ticks per row at the start
    int bpm;                       // beats per minute at the start
    int restart;                   // order position the song loops to
    std::vector<uint8_t> orders;   // pattern per position, 1-256 entries
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

std::vector<uint8_t> Xm_writeModule(const XmModule &module);
