// The credits: a tall image of centred text, drawn once and softened by a
// glow, scrolling up one row a tick over the closing scene until a key.
#pragma once
#include <cstdint>

constexpr int CREDITS_WIDTH = 320;
constexpr int CREDITS_ROWS = 10000;  // rows of the text canvas
constexpr int CREDITS_LINE_COUNT = 116;

struct CreditLine {
    int32_t y;         // canvas row of the top of the line's 28-row cell
    const char *text;
};

extern const CreditLine creditLines[CREDITS_LINE_COUNT];

void Credits_glow(uint8_t *canvas);  // the once-only softening pass over rows 1 .. CREDITS_ROWS - 2
void Credits_run();
