// Palette compile of a world's palettized textures (render mode 1).
#include "scenes/kit3d/palc.h"

#include "scenes/kit3d/kinternal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

// Packs a triple into 18 bits, six per channel with red highest; channels above 63 are clamped
// rather than wrapped, so 70, 10, 5 packs as 63 << 12 | 10 << 6 | 5.
static uint32_t Palc_pack(const uint8_t *rgb)
{
    return (uint32_t)std::min<int>(rgb[0], 63) << 12 | (uint32_t)std::min<int>(rgb[1], 63) << 6 |
           (uint32_t)std::min<int>(rgb[2], 63);
}

static void Palc_unpack(uint32_t c, uint8_t *rgb)
{
    rgb[0] = (uint8_t)(c >> 12 & 63);
    rgb[1] = (uint8_t)(c >> 6 & 63);
    rgb[2] = (uint8_t)(c & 63);
}

// Squared distance between a packed colour and an unpacked triple, at most 3 * 63 * 63 = 11907, so
// int cannot overflow.
static int Palc_distance(uint32_t a, const uint8_t *b)
{
    int dr = (int)(a >> 12 & 63) - b[0], dg = (int)(a >> 6 & 63) - b[1], db = (int)(a & 63) - b[2];
    return dr * dr + dg * dg + db * db;
}

int Palc_nearest(const uint8_t *palette, int size, uint32_t rgb)
{
    // The strict comparison keeps the lowest index among equally close entries; with size 0 the
    // result is 0.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < size; i++) {
        int d = Palc_distance(rgb, palette + i * 3);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Boxes are half-open ranges [begin, end) of the sorted working copy; a split reorders only its
// own box's range, so boxes never overlap.
struct PalcBox {
    size_t begin, end;  // range of the colour array
};

// Axis 0 is red, 1 green, 2 blue, matching the shifts of Palc_pack.
static float Palc_channel(uint32_t c, int axis) { return (float)(c >> (12 - axis * 6) & 63); }

static void Palc_mean(const std::vector<PalcColour> &cs, size_t begin, size_t end, float *mean)
{
    // Sums in double so large texel counts keep their precision; a box of total weight 0 gets mean
    // 0.
    double sum[3] = {0, 0, 0}, total = 0;
    for (size_t i = begin; i < end; i++) {
        for (int a = 0; a < 3; a++)
            sum[a] += Palc_channel(cs[i].rgb, a) * (double)cs[i].weight;
        total += cs[i].weight;
    }
    for (int a = 0; a < 3; a++)
        mean[a] = total > 0 ? (float)(sum[a] / total) : 0.0f;
}

// Weighted sum of squared distances from the box's weighted mean; the box where this is largest is
// split next.
static double Palc_error(const std::vector<PalcColour> &cs, const PalcBox &b)
{
    float mean[3];
    Palc_mean(cs, b.begin, b.end, mean);
    double e = 0;
    for (size_t i = b.begin; i < b.end; i++)
        for (int a = 0; a < 3; a++) {
            double d = Palc_channel(cs[i].rgb, a) - mean[a];
            e += d * d * cs[i].weight;
        }
    return e;
}

// Median cut on weighted colours, then k-means passes from its centres.
std::vector<uint8_t> Palc_quantize(const std::vector<PalcColour> &colours, int size)
{
    std::vector<PalcColour> cs = colours;
    // Sorting by packed value first makes the result independent of the order the caller passes
    // the colours in.
    std::sort(cs.begin(), cs.end(), [](const PalcColour &a, const PalcColour &b) { return a.rgb < b.rgb; });
    std::vector<PalcBox> boxes = {{0, cs.size()}};
    while ((int)boxes.size() < size) {
        int pick = -1;
        double worst = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            // A single colour cannot be split; when no box has two or more colours the loop stops
            // early and fewer than size entries come back.
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            double e = Palc_error(cs, boxes[i]);
            // Ties go to the earliest box, since only a strictly larger error replaces the pick.
            if (pick < 0 || e > worst) {
                pick = (int)i;
                worst = e;
            }
        }
        if (pick < 0)
            break;
        PalcBox b = boxes[pick];
        int axis = 0;
        float widest = -1;
        // Picks the channel with the widest range inside the box; equal ranges keep the lower
        // axis.
        for (int a = 0; a < 3; a++) {
            float lo = 64, hi = -1;
            for (size_t i = b.begin; i < b.end; i++) {
                lo = std::min(lo, Palc_channel(cs[i].rgb, a));
                hi = std::max(hi, Palc_channel(cs[i].rgb, a));
            }
            if (hi - lo > widest) {
                widest = hi - lo;
                axis = a;
            }
        }
        // Stable, so colours equal on the axis keep their previous order and the split stays
        // deterministic.
        std::stable_sort(cs.begin() + b.begin, cs.begin() + b.end, [axis](const PalcColour &x, const PalcColour &y) {
            return Palc_channel(x.rgb, axis) < Palc_channel(y.rgb, axis);
        });
        double total = 0, run = 0;
        for (size_t i = b.begin; i < b.end; i++)
            total += cs[i].weight;
        // The split is the first point where the weight before it reaches half the total, kept
        // within begin + 1 .. end - 1 so both halves are non-empty: weights 1, 1, 10 give total
        // 12, the run reaches only 2 before the last colour, and the split lands at begin + 2.
        size_t split = b.begin + 1;
        for (size_t i = b.begin; i + 1 < b.end; i++) {
            run += cs[i].weight;
            split = i + 1;
            if (run * 2 >= total)
                break;
        }
        boxes[pick] = {b.begin, split};
        boxes.push_back({split, b.end});
    }
    // Each box's weighted mean seeds one k-means centre.
    std::vector<std::array<float, 3>> centres(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++)
        Palc_mean(cs, boxes[i].begin, boxes[i].end, centres[i].data());

    std::vector<size_t> owner(cs.size());
    // Six passes: each colour goes to its nearest centre by unweighted squared distance, the first
    // centre winning ties, then each centre moves to the weighted mean of its members; a centre
    // with no members stays where it was.
    for (int pass = 0; pass < 6; pass++) {
        for (size_t i = 0; i < cs.size(); i++) {
            // Every real distance is far below 1e30, so the first centre always sets an owner.
            float best = 1e30f;
            for (size_t k = 0; k < centres.size(); k++) {
                float d = 0;
                for (int a = 0; a < 3; a++) {
                    float e = Palc_channel(cs[i].rgb, a) - centres[k][a];
                    d += e * e;
                }
                if (d < best) {
                    best = d;
                    owner[i] = k;
                }
            }
        }
        std::vector<std::array<double, 4>> sum(centres.size(), {0, 0, 0, 0});
        for (size_t i = 0; i < cs.size(); i++) {
            for (int a = 0; a < 3; a++)
                sum[owner[i]][a] += Palc_channel(cs[i].rgb, a) * (double)cs[i].weight;
            sum[owner[i]][3] += cs[i].weight;
        }
        for (size_t k = 0; k < centres.size(); k++)
            if (sum[k][3] > 0)
                for (int a = 0; a < 3; a++)
                    centres[k][a] = (float)(sum[k][a] / sum[k][3]);
    }
    std::vector<uint32_t> entries;
    for (const auto &c : centres) {
        // Rounds each channel to the nearest integer and packs red first, the layout of Palc_pack;
        // two centres may round to the same entry.
        uint32_t e = 0;
        for (int a = 0; a < 3; a++)
            e = e << 6 | (uint32_t)std::clamp((int)(c[a] + 0.5f), 0, 63);
        entries.push_back(e);
    }
    // Brightness is the sum of the three channels; equal sums fall back to the packed value, that
    // is red, then green, then blue.
    std::sort(entries.begin(), entries.end(), [](uint32_t a, uint32_t b) {
        int la = (a >> 12) + (a >> 6 & 63) + (a & 63), lb = (b >> 12) + (b >> 6 & 63) + (b & 63);
        return la != lb ? la < lb : a < b;
    });
    // The brightest colour goes one before the last: pictures laid over the
    // scenes let the frame through at 255, and the scenes draw their text
    // and marks in the brightest entry.
    if (entries.size() >= 2)
        std::swap(entries[entries.size() - 1], entries[entries.size() - 2]);
    std::vector<uint8_t> palette(entries.size() * 3);
    for (size_t i = 0; i < entries.size(); i++)
        Palc_unpack(entries[i], &palette[i * 3]);
    return palette;
}

void Palc_compileWorld(KitWorld *world)
{
    // Entries from size on are reserved and stay zero after the memset.
    int size = 256 - world->reservedColours;
    std::memset(world->palette, 0, sizeof world->palette);
    std::vector<KitMaterial *> textures;
    // Only materials that still hold their own palette take part; that palette is freed and nulled
    // at the end, so a second compile skips them.
    for (KitMaterial *m : world->materials)
        if (m->pixels && m->palette)
            textures.push_back(m);
    if (textures.empty())
        return;

    // Per-texture histogram of the 65536 texels by index; only indices that occur affect the
    // palette.
    std::vector<std::array<uint32_t, 256>> counts(textures.size());
    for (size_t k = 0; k < textures.size(); k++) {
        counts[k].fill(0);
        for (size_t p = 0; p < 65536; p++)
            counts[k][textures[k]->pixels[p]]++;
    }
    std::vector<std::array<uint8_t, 256>> remap(textures.size());

    // 1. One shared palette: indices keep their colours.
    bool shared = true;
    // int64_t leaves room for -1, meaning the index is not used yet, beside any 18-bit colour.
    std::array<int64_t, 256> colourAt;
    colourAt.fill(-1);
    for (size_t k = 0; k < textures.size() && shared; k++)
        for (int i = 0; i < 256 && shared; i++) {
            if (!counts[k][i])
                continue;
            uint32_t c = Palc_pack(textures[k]->palette + i * 3);
            // Sharing fails when a used index falls in the reserved range or two textures give one
            // index different colours.
            if (i >= size || (colourAt[i] >= 0 && colourAt[i] != c))
                shared = false;
            colourAt[i] = c;
        }
    if (shared) {
        // Indices no texture uses take the first texture's colour for that index.
        for (int i = 0; i < size; i++)
            Palc_unpack(colourAt[i] >= 0 ? (uint32_t)colourAt[i] : Palc_pack(textures[0]->palette + i * 3),
                        world->palette + i * 3);
        for (auto &r : remap)
            for (int i = 0; i < 256; i++)
                r[i] = (uint8_t)i;
    } else {
        // 2. Distinct colours in first-use order, or 3. quantized.
        std::vector<int> slot(1 << 18, -1);
        // slot maps each 18-bit packed colour to its palette index; distinct holds each used
        // colour once with its texel count summed over all textures.
        std::vector<PalcColour> distinct;
        for (size_t k = 0; k < textures.size(); k++)
            for (int i = 0; i < 256; i++) {
                if (!counts[k][i])
                    continue;
                uint32_t c = Palc_pack(textures[k]->palette + i * 3);
                if (slot[c] < 0) {
                    slot[c] = (int)distinct.size();
                    distinct.push_back({c, 0});
                }
                distinct[slot[c]].weight += counts[k][i];
            }
        std::vector<uint8_t> palette;
        // When the colours fit, slot already holds each one's index in first-use order; otherwise
        // the quantized palette replaces them and slot is redirected to the nearest entry.
        if ((int)distinct.size() <= size) {
            for (const PalcColour &c : distinct) {
                uint8_t rgb[3];
                Palc_unpack(c.rgb, rgb);
                palette.insert(palette.end(), rgb, rgb + 3);
            }
        } else {
            palette = Palc_quantize(distinct, size);
            for (const PalcColour &c : distinct)
                slot[c.rgb] = Palc_nearest(palette.data(), (int)palette.size() / 3, c.rgb);
        }
        // Copies only the palette's own bytes, at most size entries, so the reserved entries stay
        // zero.
        std::memcpy(world->palette, palette.data(), palette.size());
        for (size_t k = 0; k < textures.size(); k++)
            for (int i = 0; i < 256; i++)
                remap[k][i] = counts[k][i] ? (uint8_t)slot[Palc_pack(textures[k]->palette + i * 3)] : 0;
    }
    // Rewrites texels in place through remap; indices no texel uses map to 0, which is never read.
    for (size_t k = 0; k < textures.size(); k++) {
        uint8_t *px = textures[k]->pixels;
        for (size_t p = 0; p < 65536; p++)
            px[p] = remap[k][px[p]];
        // The texels now index the world palette, so the material's own palette is released.
        std::free(textures[k]->palette);
        textures[k]->palette = nullptr;
    }
}
