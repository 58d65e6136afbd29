// Typesetting with FreeType and the DejaVu faces: text drawn as coverage into
// a mask, with kerning and optional letter spacing (tracking, in pixels).
#pragma once
#include "art.h"

// Face file names under the DejaVu font folder.
#define TYPE_SERIF "DejaVuSerif.ttf"
#define TYPE_SERIF_BOLD "DejaVuSerif-Bold.ttf"
#define TYPE_SERIF_ITALIC "DejaVuSerif-Italic.ttf"
#define TYPE_SANS "DejaVuSans.ttf"
#define TYPE_SANS_BOLD "DejaVuSans-Bold.ttf"
#define TYPE_SANS_LIGHT "DejaVuSans-ExtraLight.ttf"
#define TYPE_CONDENSED_BOLD "DejaVuSansCondensed-Bold.ttf"
#define TYPE_MONO_BOLD "DejaVuSansMono-Bold.ttf"

struct TypeStyle {
    const char *face;
    float size;          // pixels per em
    float tracking = 0;  // extra pixels after every letter
};

float Type_width(const TypeStyle &style, const std::string &text);
// Draws text (UTF-8) with its baseline at y, starting at x; coverage is
// combined with what the mask holds by taking the larger value. Glyphs
// falling outside the mask are clipped, or wrapped when `wrap` is set.
void Type_draw(Mask *mask, const TypeStyle &style, float x, float y, const std::string &text, bool wrap = false);
void Type_drawCentred(Mask *mask, const TypeStyle &style, float centreX, float y, const std::string &text,
                      bool wrap = false);
