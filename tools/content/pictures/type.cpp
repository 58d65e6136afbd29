// See type.h. Faces are opened once and kept for the generator's run.
#include "type.h"

#include <cstdio>
#include <cstdlib>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <map>

static const char *FONT_DIR = "/usr/share/fonts/truetype/dejavu/";

static FT_Face Face(const char *file)
{
    static FT_Library library;
    static std::map<std::string, FT_Face> faces;
    // Starts FreeType lazily on the first call, and the library and every opened face stay in
    // these statics for the rest of the process; failure to start or to open a face ends the
    // program.
    if (!library && FT_Init_FreeType(&library) != 0) {
        fprintf(stderr, "aubade-content: FreeType does not start\n");
        exit(1);
    }
    // Each file name is opened once, and later calls reuse the same face, so size settings made by
    // one caller persist until the next Walk sets them again.
    auto it = faces.find(file);
    if (it != faces.end())
        return it->second;
    FT_Face face;
    std::string path = std::string(FONT_DIR) + file;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        fprintf(stderr, "aubade-content: cannot open the font %s\n", path.c_str());
        exit(1);
    }
    faces[file] = face;
    return face;
}

static uint32_t NextCodePoint(const std::string &s, size_t *i)
{
    uint8_t c = uint8_t(s[(*i)++]);
    // Reads the lead byte's high bits to find how many continuation bytes follow: 0xF0 and up
    // means three, 0xE0 two, 0xC0 one.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Keeps only the lead byte's payload bits; for "é" (C3 A9), 0xC3 & 0x1F gives 0x03, then 0x03
    // << 6 | 0x29 gives 0xE9.
    uint32_t cp = extra ? c & (0x3F >> extra) : c;
    for (; extra > 0 && *i < s.size(); extra--)
        cp = cp << 6 | (uint8_t(s[(*i)++]) & 0x3F);
    return cp;
}

// Walks the text, calling fn(glyph slot, pen x) for each letter; returns the advance.
template <typename Fn> static float Walk(const TypeStyle &style, const std::string &text, bool render, Fn fn)
{
    FT_Face face = Face(style.face);
    // Size is given in 26.6 fixed point at 72 dpi, so points equal pixels; size 20 becomes 1280.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(style.size * 64), 72, 72);
    float pen = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size();) {
        FT_UInt glyph = FT_Get_Char_Index(face, NextCodePoint(text, &i));
        // Glyph index 0 means the face lacks the character, so no kerning is applied next to it.
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &k);
            pen += k.x / 64.0f;
        }
        // The width pass only loads metrics; a glyph that fails to load adds no advance but still
        // counts as previous for kerning.
        if (FT_Load_Glyph(face, glyph, render ? FT_LOAD_RENDER | FT_LOAD_NO_HINTING : FT_LOAD_NO_HINTING) == 0) {
            if (render)
                fn(face->glyph, pen);
            pen += face->glyph->advance.x / 64.0f + style.tracking;
        }
        previous = glyph;
    }
    // Drops the tracking added after the last letter.
    return pen - style.tracking;
}

float Type_width(const TypeStyle &style, const std::string &text)
{
    return Walk(style, text, false, [](FT_GlyphSlot, float) {});
}

void Type_draw(Mask *mask, const TypeStyle &style, float x, float y, const std::string &text, bool wrap)
{
    Walk(style, text, true, [&](FT_GlyphSlot slot, float pen) {
        const FT_Bitmap &bm = slot->bitmap;
        int left = int(std::lround(x + pen)) + slot->bitmap_left;
        // bitmap_top is the height above the baseline, and rows grow downward, hence the
        // subtraction.
        int top = int(std::lround(y)) - slot->bitmap_top;
        for (unsigned r = 0; r < bm.rows; r++)
            for (unsigned c = 0; c < bm.width; c++) {
                int px = left + int(c), py = top + int(r);
                if (wrap) {
                    // The double modulo folds negatives into range: px -3 on width 100 gives 97.
                    px = ((px % mask->width) + mask->width) % mask->width;
                    py = ((py % mask->height) + mask->height) % mask->height;
                } else if (px < 0 || py < 0 || px >= mask->width || py >= mask->height) {
                    continue;
                }
                float v = bm.buffer[r * bm.pitch + c] / 255.0f;
                float &m = mask->values[size_t(py) * mask->width + px];
                m = std::max(m, v);
            }
    });
}

void Type_drawCentred(Mask *mask, const TypeStyle &style, float centreX, float y, const std::string &text, bool wrap)
{
    Type_draw(mask, style, centreX - Type_width(style, text) / 2, y, text, wrap);
}
