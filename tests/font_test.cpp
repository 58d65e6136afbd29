// The pixel font and the line writer: the advance table, the rows every glyph
// keeps in its cell, the exact pixels of the simple glyphs, two-pixel strokes,
// centring on the pitch, characters without a glyph, and clipping at the edges.
#include "text/font.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The 72 characters that have glyphs, in the order the font stores them: 26 lower case, 26
// capitals, four punctuation marks, ten digits and six symbols.
const char fontOrder[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,:-1234567890+?!&()";

// Copies a glyph's (dx, dy) pairs in stored order. It dereferences the glyph, so it is only called
// with characters from fontOrder; Font_glyph gives nullptr for the rest.
std::vector<std::pair<int, int>> pixelsOf(char ch)
{
    const Glyph *glyph = Font_glyph((uint8_t)ch);
    std::vector<std::pair<int, int>> pixels;
    for (int i = 0; i < glyph->pixelCount; i++)
        pixels.push_back({glyph->pixels[i].dx, glyph->pixels[i].dy});
    return pixels;
}

// A canvas with guard rows above and below the part the writer is given, so
// that stray writes on either side show up.
struct Canvas {
    int pitch, rows, guard;
    std::vector<uint8_t> bytes;
    // The buffer holds the drawing rows plus guard rows on both sides, all zero at the start;
    // pitch 320, rows 40 and guard 4 give 320 * 48 = 15360 bytes.
    Canvas(int pitch, int rows, int guard = 4)
        : pitch(pitch), rows(rows), guard(guard), bytes((size_t)pitch * (rows + 2 * guard), 0) {}
    // Skips the upper guard, so row 0 of what the writer sees is the first row after the guard.
    uint8_t *buffer() { return bytes.data() + (size_t)pitch * guard; }
    // Rows count from the writer's row 0, so row -4 is the first byte row of the upper guard.
    uint8_t at(int row, int column) const { return bytes[(size_t)pitch * (row + guard) + column]; }
    // Counts across the guards as well, so ink that strays outside the given rows still counts.
    int inked() const { return (int)std::count_if(bytes.begin(), bytes.end(), [](uint8_t v) { return v != 0; }); }
};

// Where a line's pixels belong: every glyph of text placed from column pen,
// straight from the pixel lists, leaving out what falls off the scan line.
Canvas expectedLine(const char *text, int pen, int y, int pitch, int rows, uint8_t colour)
{
    // A fresh canvas with the default guard of 4, which later compares equal byte for byte, guards
    // included, with the one the code under test drew on.
    Canvas canvas(pitch, rows);
    for (const char *c = text; *c; c++) {
        const Glyph *glyph = Font_glyph((uint8_t)*c);
        if (!glyph) {
            // Matches Font_advance: a space moves the pen 10 and draws nothing, and any other
            // glyphless character moves it 0.
            pen += *c == ' ' ? 10 : 0;
            continue;
        }
        for (int i = 0; i < glyph->pixelCount; i++) {
            int column = pen + glyph->pixels[i].dx, row = y + glyph->pixels[i].dy;
            // Drops columns outside the pitch and rows above row 0, the same pixels the writer is
            // expected to drop; no check is made against the bottom.
            if (column >= 0 && column < pitch && row >= 0)
                canvas.buffer()[row * pitch + column] = colour;
        }
        pen += glyph->advance;
    }
    return canvas;
}

}  // namespace

TEST(FontAdvance, EveryCharacter)
{
    struct Case {
        int advance;
        const char *chars;
    } cases[] = {
        {4, "ijlI.,:!"}, {6, "ft)"}, {7, "-("}, {8, "r1"}, {10, "J "}, {11, "hnsuvxyz?"},
        {12, "cdgkq+234567890"}, {13, "abeopL"}, {14, "Z"}, {15, "ABEFHSUV&"}, {16, "DKNPTY"},
        {17, "CGRX"}, {18, "mwMOQ"}, {22, "W"},
    };
    // Collects every code the table names, so that the loop below can test all the others.
    std::set<int> listed;
    for (const Case &c : cases)
        for (const char *ch = c.chars; *ch; ch++) {
            uint8_t code = (uint8_t)*ch;
            listed.insert(code);
            EXPECT_EQ(Font_advance(code), c.advance) << "'" << *ch << "'";
            // The space has an advance but no glyph, so only the other characters are checked for
            // one.
            if (code != ' ') {
                ASSERT_NE(Font_glyph(code), nullptr) << "'" << *ch << "'";
                EXPECT_EQ(Font_glyph(code)->advance, c.advance) << "'" << *ch << "'";
            }
        }
    EXPECT_EQ(listed.size(), 73u);  // the 72 glyphs and the space
    // Each of the 183 unlisted byte values must have neither an advance nor a glyph.
    for (int code = 0; code < 256; code++)
        if (!listed.count(code)) {
            EXPECT_EQ(Font_advance((uint8_t)code), 0) << code;
            EXPECT_EQ(Font_glyph((uint8_t)code), nullptr) << code;
        }
}

TEST(FontGlyphs, StoredInOrderBackToBack)
{
    ASSERT_EQ(strlen(fontOrder), (size_t)fontGlyphCount);
    const GlyphPixel *next = fontPixels;
    for (int i = 0; i < fontGlyphCount; i++) {
        EXPECT_EQ(Font_glyph((uint8_t)fontOrder[i]), &fontGlyphs[i]) << fontOrder[i];
        // Each glyph's pixels start where the previous glyph's ended, so the lists lie end to end
        // in fontPixels with no gaps.
        EXPECT_EQ(fontGlyphs[i].pixels, next) << fontOrder[i];
        next += fontGlyphs[i].pixelCount;
    }
}

TEST(FontGlyphs, TellingRowsExactly)
{
    typedef std::vector<std::pair<int, int>> Pixels;
    // Turns inclusive row ranges into pixels at columns 2 and 3, row by row; for 'i', rows 6-7 and
    // 11-22 make 14 rows and the 28 pixels checked below.
    auto columns23 = [](std::vector<std::pair<int, int>> rowRanges) {
        Pixels pixels;
        for (auto [first, last] : rowRanges)
            for (int row = first; row <= last; row++)
                pixels.insert(pixels.end(), {{2, row}, {3, row}});
        return pixels;
    };
    struct Case {
        char ch;
        Pixels pixels;
    } cases[] = {
        {'.', {{2, 21}, {3, 21}, {2, 22}, {3, 22}}},
        {',', {{2, 21}, {3, 21}, {2, 22}, {3, 22}, {3, 23}, {2, 24}}},
        {':', {{2, 11}, {3, 11}, {2, 12}, {3, 12}, {2, 21}, {3, 21}, {2, 22}, {3, 22}}},
        {'-', {{1, 16}, {2, 16}, {3, 16}, {4, 16}, {5, 16}, {6, 16},
               {1, 17}, {2, 17}, {3, 17}, {4, 17}, {5, 17}, {6, 17}}},
        {'I', columns23({{6, 22}})},
        {'l', columns23({{6, 22}})},
        {'i', columns23({{6, 7}, {11, 22}})},
        {'!', columns23({{6, 18}, {21, 22}})},
    };
    // The vectors are compared in order, so this also checks the storage order, not only the set
    // of pixels.
    for (const Case &c : cases)
        EXPECT_EQ(pixelsOf(c.ch), c.pixels) << "'" << c.ch << "'";
    // For 'I', rows 6..22 are 17 rows of two pixels each, 34 in all; for '!', 13 + 2 rows give 30.
    EXPECT_EQ(pixelsOf('I').size(), 34u);
    EXPECT_EQ(pixelsOf('i').size(), 28u);
    EXPECT_EQ(pixelsOf('!').size(), 30u);
}

TEST(FontGlyphs, KeepTheirRowsInTheCell)
{
    struct Case {
        const char *chars;
        int top, bottom;  // first and last row with ink
    } cases[] = {
        {"ABCDEFGHIJKLMNOPRSTUVWXYZ1234567890?!&", 6, 22},
        {"bdfhkli", 6, 22},
        {"acemnorsuvwxz", 11, 22},
        {"gpqy", 11, 27},
        {"j()", 6, 27},
        {"Q", 6, 24},
        {",", 21, 24},
        {"t", 8, 22},
        {"+", 9, 18},
        {"-", 16, 17},
        {".", 21, 22},
        {":", 11, 22},
    };
    // The cases list each glyph once, 72 characters in all; the count at the end has to match
    // fontGlyphCount.
    int covered = 0;
    for (const Case &c : cases)
        for (const char *ch = c.chars; *ch; ch++) {
            covered++;
            auto pixels = pixelsOf(*ch);
            // front() and back() on an empty vector are undefined, so the test stops here for a
            // glyph with no pixels.
            ASSERT_FALSE(pixels.empty()) << "'" << *ch << "'";
            // Stored row by row from the top, so the first and last pixels bound the rows.
            EXPECT_EQ(pixels.front().second, c.top) << "'" << *ch << "'";
            EXPECT_EQ(pixels.back().second, c.bottom) << "'" << *ch << "'";
        }
    EXPECT_EQ(covered, fontGlyphCount);
}

TEST(FontGlyphs, PixelsOrderedInsideTheAdvance)
{
    for (const char *ch = fontOrder; *ch; ch++) {
        const Glyph *glyph = Font_glyph((uint8_t)*ch);
        for (int i = 0; i < glyph->pixelCount; i++) {
            GlyphPixel p = glyph->pixels[i];
            // Ink stays left of the advance, so a glyph never reaches into the next one's cell.
            EXPECT_LT(p.dx, glyph->advance) << "'" << *ch << "' pixel " << i;
            // Rows 6 to 27 are the cell's full range; the loop after it shows descenders reach 27.
            EXPECT_GE(p.dy, 6) << "'" << *ch << "' pixel " << i;
            EXPECT_LE(p.dy, 27) << "'" << *ch << "' pixel " << i;
            if (i > 0) {
                GlyphPixel q = glyph->pixels[i - 1];
                // Strictly row by row, then column by column, which also rules out a repeated
                // pixel; KeepTheirRowsInTheCell depends on this order.
                EXPECT_TRUE(q.dy < p.dy || (q.dy == p.dy && q.dx < p.dx)) << "'" << *ch << "' pixel " << i;
            }
        }
    }
}

TEST(FontGlyphs, SideBearings)
{
    struct Case {
        const char *chars;
        int left, right;  // first column with ink, columns left empty on the right (-1: any)
    } cases[] = {
        {"ilI.,:!", 2, 0}, {"ftvwATVWJj", 0, -1}, {"-", 1, 0},
    };
    for (const Case &c : cases)
        for (const char *ch = c.chars; *ch; ch++) {
            const Glyph *glyph = Font_glyph((uint8_t)*ch);
            // Start values outside any possible column, so the first pixel replaces both.
            int left = 99, right = -1;
            for (int i = 0; i < glyph->pixelCount; i++) {
                left = std::min(left, (int)glyph->pixels[i].dx);
                right = std::max(right, (int)glyph->pixels[i].dx);
            }
            EXPECT_EQ(left, c.left) << "'" << *ch << "'";
            if (c.right >= 0) {
                // Empty columns on the right are the advance minus one minus the rightmost inked
                // column; for '-' that is 7 - 1 - 6 = 0.
                EXPECT_EQ(glyph->advance - 1 - right, c.right) << "'" << *ch << "'";
            }
        }
}

// Strokes are two pixels thick: every pixel belongs to a 2x2 block of ink,
// whatever the direction of the stroke. The comma's one-pixel tail is the
// only exception.
TEST(FontGlyphs, StrokesTwoPixelsThick)
{
    for (const char *ch = fontOrder; *ch; ch++) {
        // The comma's tail is one pixel wide and would fail the check below.
        if (*ch == ',')
            continue;
        auto pixels = pixelsOf(*ch);
        std::set<std::pair<int, int>> ink(pixels.begin(), pixels.end());
        for (auto [x, y] : pixels) {
            bool inBlock = false;
            // Tries the four 2x2 blocks that contain (x, y), whose top-left corners are (x-1..x,
            // y-1..y).
            for (int bx = x - 1; bx <= x; bx++)
                for (int by = y - 1; by <= y; by++)
                    inBlock = inBlock || (ink.count({bx, by}) && ink.count({bx + 1, by}) &&
                                          ink.count({bx, by + 1}) && ink.count({bx + 1, by + 1}));
            EXPECT_TRUE(inBlock) << "'" << *ch << "' (" << x << "," << y << ")";
        }
    }
}

TEST(FontGlyphs, LowerLAndCapitalIAlike)
{
    EXPECT_EQ(pixelsOf('l'), pixelsOf('I'));
    // 'l' is left out because it is meant to match 'I'; every other lower-case letter must differ
    // from its capital.
    for (const char *ch = "abcdefghijkmnopqrstuvwxyz"; *ch; ch++)
        EXPECT_NE(pixelsOf(*ch), pixelsOf((char)(*ch - 'a' + 'A'))) << "'" << *ch << "'";
}

TEST(FontDrawGlyph, SetsEveryPixelAtItsOffset)
{
    Canvas canvas(40, 40);
    // Filled with 7, guards included, so any byte the glyph writer touches outside its strokes
    // shows up.
    std::fill(canvas.bytes.begin(), canvas.bytes.end(), 7);
    const Glyph *glyph = Font_glyph('&');
    // The return value is the glyph's advance; 15 for '&'.
    EXPECT_EQ(Font_drawGlyph(glyph, 5, 3, 200, 40, canvas.buffer()), 15);
    Canvas expected = expectedLine("&", 5, 3, 40, 40, 200);
    for (size_t i = 0; i < expected.bytes.size(); i++)
        if (expected.bytes[i] == 0)
            expected.bytes[i] = 7;  // untouched around the strokes
    EXPECT_EQ(canvas.bytes, expected.bytes);
}

// The line starts at x + pitch/2 - width/2, each half truncated.
TEST(FontDrawText, CentresOnThePitch)
{
    struct Case {
        const char *text;
        int x, pitch, width, pen;
    } cases[] = {
        {"Code:", 0, 320, 59, 131},
        {"WWWWa", 0, 320, 101, 110},      // odd width: 160 - 50
        {"WWWW", 0, 320, 88, 116},        // even width
        {"WWWW", 0, 321, 88, 116},        // odd pitch: 160 - 44
        {"Code:", -20, 320, 59, 111},     // offset left of centre
        {"Code:", 7, 320, 59, 138},
        {"  a", 0, 320, 33, 144},         // leading spaces count in the width
        {"a b", 0, 200, 36, 82},
        {"I M R A", 0, 320, 84, 118},
    };
    for (const Case &c : cases) {
        // The width adds up Font_advance, so spaces count 10 and glyphless characters 0; "a b" is
        // 13 + 10 + 13 = 36, which gives 100 - 18 = 82 on pitch 200.
        int width = 0;
        for (const char *ch = c.text; *ch; ch++)
            width += Font_advance((uint8_t)*ch);
        EXPECT_EQ(width, c.width) << c.text;
        Canvas canvas(c.pitch, 40);
        Font_drawText(c.text, c.x, 6, canvas.buffer(), 9, c.pitch);
        // "Code:" is 17 + 13 + 12 + 13 + 4 = 59 wide, so it starts at 160 - 29 = 131; with x = -20
        // it starts at 111.
        EXPECT_EQ(canvas.bytes, expectedLine(c.text, c.pen, 6, c.pitch, 40, 9).bytes) << c.text;
    }
}

TEST(FontDrawText, CharactersWithoutAGlyphAreSkipped)
{
    struct Case {
        const char *text, *same;
    } cases[] = {
        {"weren't", "werent"},
        {"#kv33", "kv33"},
        {"a#'b", "ab"},
        {"tab\there", "tabhere"},
        {"caf\xe9!", "caf!"},
        {"'#", ""},
    };
    for (const Case &c : cases) {
        Canvas with(320, 40), without(320, 40);
        Font_drawText(c.text, 0, 5, with.buffer(), 1, 320);
        Font_drawText(c.same, 0, 5, without.buffer(), 1, 320);
        // Equal canvases mean the skipped characters add nothing to the centring width either,
        // because that width sets where the line starts.
        EXPECT_EQ(with.bytes, without.bytes) << c.text;
    }
}

TEST(FontDrawText, NothingToPaint)
{
    for (const char *text : {"", " ", "          ", "'''", "#"}) {
        Canvas canvas(320, 40);
        Font_drawText(text, 0, 0, canvas.buffer(), 255, 320);
        // Counted over the whole canvas, so not even a stray write into the guards is allowed.
        EXPECT_EQ(canvas.inked(), 0) << "\"" << text << "\"";
    }
}

TEST(FontDrawText, SetsRatherThanBlends)
{
    Canvas once(320, 40), twice(320, 40);
    Font_drawText("Sphinx of black quartz", 0, 2, once.buffer(), 77, 320);
    Font_drawText("Sphinx of black quartz", 0, 2, twice.buffer(), 77, 320);
    // A second pass over the same canvas leaves it unchanged, so pixels are set to the colour, not
    // added or mixed.
    Font_drawText("Sphinx of black quartz", 0, 2, twice.buffer(), 77, 320);
    EXPECT_EQ(once.bytes, twice.bytes);
    // Keeps the comparison from passing on two blank canvases.
    EXPECT_GT(once.inked(), 0);
}

// The character count is 8-bit: a line of 259 characters draws its first three.
TEST(FontDrawText, CountsCharactersModulo256)
{
    // 3 + 256 = 259 characters, and 259 mod 256 is 3; the equal canvases also show that the
    // centring uses only the width of "abc".
    std::string text = "abc" + std::string(256, 'W');
    Canvas canvas(320, 40), expected(320, 40);
    Font_drawText(text.c_str(), 0, 0, canvas.buffer(), 3, 320);
    Font_drawText("abc", 0, 0, expected.buffer(), 3, 320);
    EXPECT_EQ(canvas.bytes, expected.bytes);
}

// Lines wider than the scan line or placed past its ends lose the pixels that
// fall off; nothing wraps into a neighbouring row or lands before the buffer.
TEST(FontDrawText, ClipsToTheScanLine)
{
    struct Case {
        const char *what, *text;
        int x, y, pitch, pen;
    } cases[] = {
        {"wider than the pitch", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 0, 4, 320, -170},
        {"off the left end", "Hello there", -150, 4, 320, -45},
        {"off the right end", "Hello there", 150, 4, 320, 255},
        {"narrow buffer", "mmmm", 0, 4, 20, -26},
        {"above the buffer", "Jolly Quip", 0, -10, 320, 111},
        {"far away", "W", 1000, 4, 320, 1149},
    };
    for (const Case &c : cases) {
        Canvas canvas(c.pitch, 40);
        Font_drawText(c.text, c.x, c.y, canvas.buffer(), 5, c.pitch);
        Canvas expected = expectedLine(c.text, c.pen, c.y, c.pitch, 40, 5);
        EXPECT_EQ(canvas.bytes, expected.bytes) << c.what;
        // The whole canvas is already compared above; this loop names the case if ink reaches the
        // upper guard.
        for (int column = 0; column < c.pitch; column++)
            for (int row = -canvas.guard; row < 0; row++)
                EXPECT_EQ(canvas.at(row, column), 0) << c.what;
    }
}

TEST(FontDrawGlyph, ClipsEachPixel)
{
    struct Case {
        int x, y, pitch;
    } cases[] = {{-5, 0, 16}, {10, 0, 16}, {-30, 0, 16}, {3, -20, 16}, {0, 0, 0}, {-1, -1, 22}};
    for (const Case &c : cases) {
        // A pitch of 0 still gets a one-column canvas, so buffer() points into real storage.
        Canvas canvas(std::max(c.pitch, 1), 40);
        uint8_t advance = Font_drawGlyph(Font_glyph('W'), c.x, c.y, 8, c.pitch, canvas.buffer());
        // The advance comes back as 22 however much of the glyph is clipped.
        EXPECT_EQ(advance, 22);
        if (c.pitch > 0) {
            EXPECT_EQ(canvas.bytes, expectedLine("W", c.x, c.y, c.pitch, 40, 8).bytes) << c.x << "," << c.y;
        } else {
            // With pitch 0 every column is out of range, so nothing may be inked.
            EXPECT_EQ(canvas.inked(), 0);
        }
    }
}
