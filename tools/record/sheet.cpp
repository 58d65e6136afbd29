// The contact sheet: a grid of small frames across the run, each labelled
// with its clock time as m:ss.t in a tiny built-in digit font.
#include "record.h"

#include <cstdio>
#include <cstring>

// Sheet_add shrinks each 640 x 480 frame to a 160 x 120 thumbnail by averaging and keeps it with
// its time in the static list thumbs. Sheet_write lays the thumbnails out eight to a row on a dark
// grey background, draws each time label below its picture and writes the whole sheet as a PNG.
// Nothing clears the list, so every frame added goes onto the sheet.
constexpr int THUMB_W = 160, THUMB_H = 120;  // a quarter of 640 x 480
constexpr int COLUMNS = 8;
constexpr int LABEL_H = 16;
constexpr int GAP = 4;

struct Thumb {
    std::vector<uint8_t> rgb;  // THUMB_W * THUMB_H * 3
    int64_t milliseconds;
};

static std::vector<Thumb> thumbs;

// 3 x 5 glyphs for "0123456789:.", one row of three bits per byte.
static const uint8_t glyphs[12][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 2, 0, 2, 0}, {0, 0, 0, 0, 2},
};

void Sheet_add(const RgbImage &frame, int64_t milliseconds)
{
    // A box filter of 4 x 4 frame pixels per thumbnail pixel.
    Thumb t = {std::vector<uint8_t>(THUMB_W * THUMB_H * 3), milliseconds};
    // The source index uses a fixed stride of 640, so the frame must be 640 pixels wide and at
    // least 480 high; thumbnail pixel (1, 0) averages columns 4 to 7 of rows 0 to 3.
    for (int y = 0; y < THUMB_H; y++)
        for (int x = 0; x < THUMB_W; x++)
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int dy = 0; dy < 4; dy++)
                    for (int dx = 0; dx < 4; dx++)
                        sum += frame.rgb[((size_t(y) * 4 + dy) * 640 + x * 4 + dx) * 3 + c];
                t.rgb[(size_t(y) * THUMB_W + x) * 3 + c] = uint8_t(sum / 16);
            }
    thumbs.push_back(std::move(t));
}

static void DrawText(RgbImage *img, int x, int y, const char *text)
{
    for (; *text; text++, x += 8) {
        int g = *text == ':' ? 10 : *text == '.' ? 11 : *text - '0';
        // Each set glyph bit becomes a 2 x 2 block, so a character is 6 x 10 pixels and the step
        // of 8 leaves a 2-pixel gap; bit 4 is the leftmost column.
        for (int row = 0; row < 5; row++)
            for (int col = 0; col < 3; col++)
                if (glyphs[g][row] & (4 >> col))
                    for (int s = 0; s < 4; s++) {
                        uint8_t *p = &img->rgb[(size_t(y + row * 2 + s / 2) * img->width + x + col * 2 + s % 2) * 3];
                        p[0] = p[1] = p[2] = 230;
                    }
    }
}

bool Sheet_write(const std::string &path)
{
    // The row count is rounded up, so 9 thumbnails take 2 rows; with none the sheet is still one
    // empty row.
    int rows = (int(thumbs.size()) + COLUMNS - 1) / COLUMNS;
    if (rows == 0)
        rows = 1;
    // Eight columns give a width of 4 + 8 * 164 = 1316.
    RgbImage sheet = {GAP + COLUMNS * (THUMB_W + GAP), GAP + rows * (THUMB_H + LABEL_H + GAP), {}};
    sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, 24);
    for (size_t i = 0; i < thumbs.size(); i++) {
        int x0 = GAP + int(i % COLUMNS) * (THUMB_W + GAP);
        int y0 = GAP + int(i / COLUMNS) * (THUMB_H + LABEL_H + GAP);
        for (int y = 0; y < THUMB_H; y++)
            memcpy(&sheet.rgb[(size_t(y0 + y) * sheet.width + x0) * 3], &thumbs[i].rgb[size_t(y) * THUMB_W * 3],
                   THUMB_W * 3);
        int64_t ms = thumbs[i].milliseconds;
        char label[32];
        // Tenths are truncated, not rounded: 75340 ms prints as 1:15.3.
        snprintf(label, sizeof label, "%d:%02d.%d", int(ms / 60000), int(ms / 1000 % 60), int(ms / 100 % 10));
        // The 10-pixel-high text starts 3 pixels below the thumbnail, inside its 16-pixel label
        // band.
        DrawText(&sheet, x0 + 2, y0 + THUMB_H + 3, label);
    }
    return Png_write(path, sheet);
}
