// The line writer: measure, centre on the pitch, then set each glyph's pixels.
#include "text/font.h"

#include <cstddef>
#include <cstring>

const Glyph *Font_glyph(uint8_t ch)
{
    int index = fontGlyphIndex[ch];
    return index < 0 ? nullptr : &fontGlyphs[index];
}

uint8_t Font_drawGlyph(const Glyph *glyph, int32_t x, int32_t y, uint8_t colour, int32_t pitch,
                       uint8_t *buffer)
{
    const GlyphPixel *p = glyph->pixels;
    const GlyphPixel *end = p + glyph->pixelCount;
    // A glyph whose whole cell lies on the scan line needs no per-pixel test:
    // all its pixels are within its advance and at or below row 0 of the cell.
    if (x >= 0 && (int64_t)x + glyph->advance <= pitch && y >= 0) {
        uint8_t *pen = buffer + (ptrdiff_t)pitch * y + x;
        for (; p < end; p++)
            pen[(ptrdiff_t)pitch * p->dy + p->dx] = colour;
    } else {
        // Partly off the row: a pixel past either end of the scan line would
        // wrap into the neighbouring row, one above row 0 would precede the buffer.
        for (; p < end; p++) {
            int64_t column = (int64_t)x + p->dx, row = (int64_t)y + p->dy;
            if (column >= 0 && column < pitch && row >= 0)
                buffer[row * pitch + column] = colour;
        }
    }
    return glyph->advance;
}

int Font_advance(uint8_t ch)
{
    const Glyph *glyph = Font_glyph(ch);
    if (glyph)
        return glyph->advance;
    return ch == ' ' ? fontSpaceAdvance : 0;
}

void Font_drawText(const char *text, int32_t x, int32_t y, uint8_t *buffer, uint8_t colour, int32_t pitch)
{
    uint8_t n = (uint8_t)strlen(text);  // the character count is 8-bit
    const uint8_t *chars = (const uint8_t *)text;
    int32_t width = 0;
    for (int i = 0; i < n; i++)
        width += Font_advance(chars[i]);
    // Both halves truncate toward zero, as C division does.
    int32_t pen = x + pitch / 2 - width / 2;
    for (int i = 0; i < n; i++) {
        const Glyph *glyph = Font_glyph(chars[i]);
        if (glyph)
            pen += Font_drawGlyph(glyph, pen, y, colour, pitch, buffer);
        else if (chars[i] == ' ')
            pen += fontSpaceAdvance;
    }
}
