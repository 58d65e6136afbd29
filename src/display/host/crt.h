// The CRT look: each of the screen's lines becomes a band of rows whose last
// rows are darker (the scanline gap), and each pixel takes a little light
// from its neighbours on the line (the glow of the beam). It is done at the
// screen's own width, so the cost is that of a few rows of copying; the
// renderer stretches the result to the window.
#pragma once
#include <cstdint>

constexpr int CRT_MIN_ROWS = 2;  // rows per line: one lit, one gap at least
constexpr int CRT_MAX_ROWS = 8;

// Rows per screen line for an output this many pixels tall.
int Crt_rowsPerLine(int outputHeight, int screenHeight);
int Crt_rowLevel(int row, int rowsPerLine);  // brightness of a row of a line, 0-256
// screen is width x height 0x00RRGGBB pixels; out gets width x height * rowsPerLine.
void Crt_expand(const uint32_t *screen, int width, int height, int rowsPerLine, uint32_t *out);
