// The compiled-in proportional pixel font and the line writer. Each glyph is
// a list of set pixels in a 28-row cell under the pen: rows 0..5 empty, capitals
// on rows 6..22, lower case from row 11, baseline row 22, descenders to row 27.
// Glyphs carry their own spacing: every pixel lies in columns 0..advance-1.
#pragma once
#include <cstdint>

struct GlyphPixel {
    uint16_t dx;  // column from the pen, 0..27
    uint16_t dy;  // row from the pen (top of the cell), 0..27
};

struct Glyph {
    uint8_t advance;           // columns the pen moves on after the character
    uint16_t pixelCount;
    const GlyphPixel *pixels;  // row by row from the top, left to right in a row
};

constexpr int fontGlyphCount = 72;
constexpr int fontSpaceAdvance = 10;  // the space has no glyph, only this advance

// a-z A-Z . , : - 1-9 0 + ? ! & ( ), their pixel lists back to back in fontPixels.
extern const Glyph fontGlyphs[fontGlyphCount];
extern const GlyphPixel fontPixels[];
extern const int8_t fontGlyphIndex[256];  // index into fontGlyphs by character, -1 for none

const Glyph *Font_glyph(uint8_t ch);  // null for characters without a glyph

// Sets the glyph's pixels to colour with the pen at column x, row y of a buffer
// of pitch bytes per row; returns the advance. Pixels outside columns
// 0..pitch-1 or above row 0 are left out; rows below the buffer's end are the
// caller's to avoid (the writer is never told how many rows there are).
uint8_t Font_drawGlyph(const Glyph *glyph, int32_t x, int32_t y, uint8_t colour, int32_t pitch,
                       uint8_t *buffer);
int Font_advance(uint8_t ch);  // glyph advance, 10 for the space, 0 without a glyph

// Writes one line centred on the pitch, x columns right of centre, with the top
// of its cell on row y. Only the first strlen % 256 characters count.
// Characters without a glyph are skipped without moving the pen. The cell's
// rows y..y+27 must lie inside the buffer; columns are clipped to the scan line.
void Font_drawText(const char *text, int32_t x, int32_t y, uint8_t *buffer, uint8_t colour, int32_t pitch);
