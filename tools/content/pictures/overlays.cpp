// The 320 x 200 pictures: the four lines of wisdom set over dawn views, the
// credit overlays of the opening scene, and the greetings.
#include "noise.h"
#include "pictures.h"
#include "type.h"

#include <algorithm>
#include <cstring>

constexpr int W = 320, H = 200;

// Lines of a text file grouped into blocks separated by empty lines.
static std::vector<std::vector<std::string>> Blocks(const char *file)
{
    std::vector<std::vector<std::string>> blocks(1);
    for (const std::string &line : Art_readLines(file)) {
        if (line.empty()) {
            if (!blocks.back().empty())
                blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    if (blocks.back().empty())
        blocks.pop_back();
    return blocks;
}

static Mask Dilate(const Mask &m, int radius)
{
    Mask out = m;
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++) {
            float v = 0;
            for (int j = -radius; j <= radius; j++)
                for (int i = -radius; i <= radius; i++) {
                    int xx = x + i, yy = y + j;
                    if (xx >= 0 && yy >= 0 && xx < m.width && yy < m.height && i * i + j * j <= radius * radius + 1)
                        v = std::max(v, m.values[yy * m.width + xx]);
                }
            out.values[y * m.width + x] = v;
        }
    return out;
}

// Wisdom: each line set large in a serif over its own dawn, with a soft
// shadow so it reads on any part of the sky.
Image Art_renderWisdom(int which, Vec3 *border)
{
    std::vector<std::vector<std::string>> blocks = Blocks("wisdom.txt");
    const std::vector<std::string> &lines = blocks[size_t(which - 1) % blocks.size()];
    static const float sunX[] = {0.7f, 0.3f, 0.5f, 0.8f}, sunY[] = {0.62f, 0.55f, 0.66f, 0.5f};
    int k = which - 1;
    Image im = Art_renderDawnLand(W, H, 0.66f + 0.04f * (k & 1), sunX[k], sunY[k], 300 + k, k % 2 == 1);

    Mask text = Mask_make(W, H);
    TypeStyle style = {k % 2 ? TYPE_SERIF_ITALIC : TYPE_SERIF, 25, 0.5f};
    float lineGap = 30, top = 64 - (lines.size() - 1) * lineGap / 2;
    for (size_t i = 0; i < lines.size(); i++)
        Type_drawCentred(&text, style, W / 2.0f, top + i * lineGap, lines[i]);
    Mask shadow = Dilate(text, 2);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            Vec3 &c = Image_at(im, x, y);
            c = c * (1 - 0.55f * Mask_sample(shadow, x - 1.5f, y - 0.5f));
            c = Mix(c, V3(1.0f, 0.95f, 0.86f), text.values[y * W + x]);
        }
    // The ripple leaves a frame of palette entry 0: the deep blue of the night.
    *border = Shown8(14, 10, 32);
    return im;
}

static float Luminance(const uint8_t *rgb) { return 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]; }

// Credits: a small spaced title and the names below it, filled from the
// brightest colours of the start picture's palette (lightest at the top) and
// outlined in its darkest colour; 0 is transparent.
Indexed Art_renderCredit(int which, const Indexed &start)
{
    std::vector<int> order;
    for (int i = 1; i < 256; i++)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return Luminance(start.palette + a * 3) > Luminance(start.palette + b * 3);
    });
    const int fill[4] = {order[0], order[1], order[2], order[3]};
    const int outline = order.back();

    std::vector<std::vector<std::string>> blocks = Blocks("credits.txt");
    const std::vector<std::string> &block = blocks[size_t(which) % blocks.size()];
    Mask text = Mask_make(W, H);
    float y = 150 - 14 * (block.size() - 1);
    Type_drawCentred(&text, {TYPE_SANS_BOLD, 12, 5}, W / 2.0f, y, block[0]);
    for (size_t i = 1; i < block.size(); i++)
        Type_drawCentred(&text, {TYPE_SERIF_BOLD, 24, 0.5f}, W / 2.0f, y + 6 + 28 * i, block[i]);
    Mask edge = Dilate(text, 1);

    Indexed out;
    out.width = W;
    out.height = H;
    out.pixels.assign(W * H, 0);
    memcpy(out.palette, start.palette, 768);
    for (int py = 0; py < H; py++)
        for (int px = 0; px < W; px++) {
            size_t i = size_t(py) * W + px;
            if (text.values[i] >= 0.5f) {
                // A vertical sheen through the four brightest colours, dithered on a 2 x 2 grid.
                float t = Fract((py + 0.5f * ((px + py) & 1)) / 9.0f) * 3.99f;
                out.pixels[i] = uint8_t(fill[int(t)]);
            } else if (edge.values[i] >= 0.5f) {
                out.pixels[i] = uint8_t(outline);
            }
        }
    return out;
}

// Greetings: "greetings to" and the groups' names; 0 draws, 255 is clear,
// and 1 is a dark rim and drop shadow round the letters. The scene recolours
// 0 with its brightest colour and shows 1 as its palette's entry 1, which
// its quantized palette (sorted darkest first) keeps near black: so the
// names read over the brightest parts of the scene too.
Indexed Art_renderGreeting(int which)
{
    std::vector<std::vector<std::string>> blocks = Blocks("greetings.txt");
    const std::vector<std::string> &names = blocks[size_t(which - 1) % blocks.size()];
    Mask text = Mask_make(W, H);
    float gap = 34, top = 112 - (names.size() - 1) * gap / 2;
    if (which == 1)
        Type_drawCentred(&text, {TYPE_SANS, 13, 6}, W / 2.0f, top - 38, "greetings to");
    for (size_t i = 0; i < names.size(); i++)
        Type_drawCentred(&text, {which % 2 ? TYPE_SERIF_BOLD : TYPE_SANS_BOLD, 28, 1}, W / 2.0f, top + i * gap,
                         names[i]);
    Mask rim = Dilate(text, 1);
    Indexed out;
    out.width = W;
    out.height = H;
    out.pixels.assign(W * H, 255);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            size_t i = size_t(y) * W + x;
            bool shadow = x >= 2 && y >= 2 && rim.values[i - 2 * W - 2] >= 0.5f;
            if (text.values[i] >= 0.5f)
                out.pixels[i] = 0;
            else if (rim.values[i] >= 0.5f || shadow)
                out.pixels[i] = 1;
        }
    out.palette[255 * 3] = 0, out.palette[255 * 3 + 1] = 0, out.palette[255 * 3 + 2] = 0;
    out.palette[0] = 255, out.palette[1] = 255, out.palette[2] = 255;
    out.palette[3] = 16, out.palette[4] = 12, out.palette[5] = 20;
    return out;
}
