// The plasma part: five 256 x 256 pictures in turn, each pulled across the
// 320 x 200 screen through cosine and sine tables so that it ripples and
// flows with the frame counter.
#pragma once
#include <cstdint>

extern uint8_t plasmaCos[256];  // 0..254: round(127 + 127 cos((i + 1) / 256 turn))
extern uint8_t plasmaSin[256];  // 0..254: round(127 + 127 sin(2 (i + 1) / 256 turn)), two periods

void Plasma_buildTables();

// Renderers: all 64000 bytes of a 320 x 200 target (320 bytes a row) from a
// 256 x 256 texture, with the phases p and q (bytes); every sum wraps at 256,
// and screen columns 256..319 repeat columns 0..63.
typedef void (*PlasmaRenderer)(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q);
void Plasma_drawCosWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q);     // rows and columns by cosine
void Plasma_drawCosSinWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q);  // rows by sine, columns by cosine
void Plasma_drawOffsetWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q);  // as above, phases added straight
void Plasma_drawColumnWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q);  // columns only; q unused
void Plasma_drawRowWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q);     // rows only; p unused

struct PlasmaPicture {
    const char *name;     // archive entry, 256 x 256
    PlasmaRenderer draw;
    uint8_t pPerTick;     // p = pPerTick * frameCount (mod 256) after each frame
    uint8_t qPerTick;     // q likewise
    bool heldByMusic;     // the hold ends once the music is past position 17, not after 118 ticks
};

extern const PlasmaPicture plasmaPictures[5];  // in the order of the show

// One picture on the screen, with the phases for its next frame.
struct PlasmaPlay {
    const PlasmaPicture *picture;
    const uint8_t *texture;  // 256 x 256
    uint8_t p, q;            // bytes; both 0 for a picture's first frame
};

// The phases of one picture, each frame drawn into vgaScreen. Each tests for
// a waiting key at the top of every frame and ends at once, without drawing,
// when there is one.
void Plasma_fadeIn(PlasmaPlay *play);   // after Pal_fadeInBegin and frameCount = 0; ends past 32 ticks
void Plasma_hold(PlasmaPlay *play);     // ends past 118 ticks, or on the music
void Plasma_fadeOut(PlasmaPlay *play);  // ends 33 ticks after it began
