// See quant.h.
#include "quant.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// An Oklab colour: l is lightness, a and b the two opponent axes. Bucket means, box splits,
// palette distances and diffused error are all measured in it.
struct Lab {
    float l, a, b;
};

// Takes a display colour, clamps it to 0..1 and linearises each component with a plain 2.2 power.
// It then applies the Oklab matrices, with the cube root between them.
static Lab ToOklab(Vec3 c)
{
    auto lin = [](float v) { return std::pow(Saturate(v), 2.2f); };
    float r = lin(c.x), g = lin(c.y), b = lin(c.z);
    float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// Squared distance. Callers only compare it, so the square root is never taken.
static float Dist(Lab p, Lab q)
{
    float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

// Rounds to the 6-bit DAC value, then copies its top two bits into the low two, so 0 stays 0 and
// 63 becomes 255. For example, 0.5 rounds to 32, giving 128 + 2 = 130.
uint8_t Quant_paletteByte(float v)
{
    int v6 = int(std::lround(Saturate(v) * 63));
    return uint8_t(v6 * 4 + (v6 >> 4));
}

// One histogram cell: all pixels whose colour falls in one 6-bit RGB cube.
struct Bucket {
    // Holds sums while Histogram counts pixels, and means once it divides by count.
    Lab lab;       // mean
    Vec3 colour;   // mean display colour
    float count;
};

// Axis 0 is lightness, 1 is a, and any other value is b.
static float Axis(const Bucket &b, int axis) { return axis == 0 ? b.lab.l : axis == 1 ? b.lab.a : b.lab.b; }

struct Box {
    int begin, end;
    float score;  // weighted variance along its widest axis; the box to split next has the largest
    int axis;
};

// Scores a range of buckets. s2 - s*s/n is the count-weighted sum of squared deviations, so a
// well-filled box outscores a sparse one of the same spread. A range of fewer than two buckets
// keeps score -1 and is never split.
static Box MakeBox(const std::vector<Bucket> &buckets, int begin, int end)
{
    Box box = {begin, end, -1, 0};
    if (end - begin < 2)
        return box;
    for (int axis = 0; axis < 3; axis++) {
        double n = 0, s = 0, s2 = 0;
        for (int i = begin; i < end; i++) {
            double v = Axis(buckets[i], axis), w = buckets[i].count;
            n += w, s += w * v, s2 += w * v * v;
        }
        float var = float(s2 - s * s / n);
        if (var > box.score)
            box.score = var, box.axis = axis;
    }
    return box;
}

static std::vector<Bucket> Histogram(const Image &image)
{
    std::unordered_map<uint32_t, int> index;
    std::vector<Bucket> buckets;
    for (Vec3 c : image.pixels) {
        // Each component goes to 0..63 (63.99 keeps 1.0 in cell 63) and is packed six bits apiece.
        // Pixels with the same key share one bucket.
        uint32_t key = uint32_t(Saturate(c.x) * 63.99f) << 12 | uint32_t(Saturate(c.y) * 63.99f) << 6 |
                       uint32_t(Saturate(c.z) * 63.99f);
        // For a new key, emplace stores the next bucket's index. For a known key, it returns the
        // stored index and the push is skipped.
        auto [it, added] = index.emplace(key, int(buckets.size()));
        if (added)
            buckets.push_back({{0, 0, 0}, {0, 0, 0}, 0});
        Bucket &b = buckets[it->second];
        Lab lab = ToOklab(c);
        b.lab = {b.lab.l + lab.l, b.lab.a + lab.a, b.lab.b + lab.b};
        b.colour = b.colour + c;
        b.count += 1;
    }
    for (Bucket &b : buckets) {
        b.lab = {b.lab.l / b.count, b.lab.a / b.count, b.lab.b / b.count};
        b.colour = b.colour * (1 / b.count);
    }
    // The map's order depends on hashing; sort so the cut is the same everywhere.
    std::sort(buckets.begin(), buckets.end(), [](const Bucket &p, const Bucket &q) {
        return std::make_tuple(p.lab.l, p.lab.a, p.lab.b) < std::make_tuple(q.lab.l, q.lab.a, q.lab.b);
    });
    return buckets;
}

// Splits the top-scoring box until `wanted` boxes exist or no box has spread left, so it can
// return fewer centres than wanted. Buckets are reordered in place, and every box stays a
// contiguous range of them.
static std::vector<Vec3> MedianCut(std::vector<Bucket> &buckets, int wanted)
{
    std::vector<Box> boxes = {MakeBox(buckets, 0, int(buckets.size()))};
    while (int(boxes.size()) < wanted) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box &p, const Box &q) { return p.score < q.score; });
        if (widest->score <= 0)
            break;
        Box box = *widest;
        int axis = box.axis;
        // A stable sort keeps Histogram's Lab order among equal keys, so the cut is the same on
        // every run.
        std::stable_sort(buckets.begin() + box.begin, buckets.begin() + box.end,
                         [axis](const Bucket &p, const Bucket &q) { return Axis(p, axis) < Axis(q, axis); });
        float total = 0;
        for (int i = box.begin; i < box.end; i++)
            total += buckets[i].count;
        float half = 0;
        // The cut is where the cumulative count first reaches half, kept between begin+1 and end-1
        // so both halves are non-empty. With counts 1, 1, 10, half is 6. The loop stops at the
        // last allowed cut, giving boxes {1, 1} and {10}.
        int cut = box.begin + 1;
        for (int i = box.begin; i < box.end - 1; i++) {
            half += buckets[i].count;
            cut = i + 1;
            if (half >= total / 2)
                break;
        }
        *widest = MakeBox(buckets, box.begin, cut);
        boxes.push_back(MakeBox(buckets, cut, box.end));
    }
    std::vector<Vec3> centres;
    for (const Box &box : boxes) {
        Vec3 sum = {0, 0, 0};
        float n = 0;
        for (int i = box.begin; i < box.end; i++)
            sum = sum + buckets[i].colour * buckets[i].count, n += buckets[i].count;
        // Each centre is the pixel-weighted mean display colour of its box.
        centres.push_back(sum * (1 / n));
    }
    return centres;
}

// The colour the DAC shows for a palette entry.
static Vec3 Shown(Vec3 c)
{
    // Shifting right by 2 undoes Quant_paletteByte's widening exactly, because the added low bits
    // are at most 3. The result is the 6-bit value over 63.
    return {(Quant_paletteByte(c.x) >> 2) / 63.0f, (Quant_paletteByte(c.y) >> 2) / 63.0f,
            (Quant_paletteByte(c.z) >> 2) / 63.0f};
}

// Linear search. Ties go to the lower index, and an empty palette gives 0.
static int Nearest(const std::vector<Lab> &palette, Lab c)
{
    int best = 0;
    float bestD = 1e30f;
    for (int i = 0; i < int(palette.size()); i++) {
        float d = Dist(palette[i], c);
        if (d < bestD)
            bestD = d, best = i;
    }
    return best;
}

// Serpentine Floyd-Steinberg over Oklab colours, or nearest colours only.
static std::vector<uint8_t> Dither(const std::vector<Lab> &input, int w, int h, const std::vector<Lab> &shown,
                                   bool dither)
{
    std::vector<uint8_t> out(size_t(w) * h);
    // Indices are x + 1, so the neighbours x ± 1 written below stay inside the buffers at both
    // ends of a row.
    std::vector<Lab> row(w + 2), next(w + 2);  // diffused error, one pixel of margin each side
    for (int y = 0; y < h; y++) {
        std::fill(next.begin(), next.end(), Lab{0, 0, 0});
        // Even rows run left to right and odd rows right to left. dir mirrors the diffusion
        // weights to match.
        bool forward = (y & 1) == 0;
        for (int n = 0; n < w; n++) {
            int x = forward ? n : w - 1 - n;
            int dir = forward ? 1 : -1;
            Lab want = input[size_t(y) * w + x];
            Lab e = row[x + 1];
            // Without dithering, no error is ever written, so the buffers stay zero.
            if (dither)
                want = {want.l + e.l, want.a + e.a, want.b + e.b};
            int k = Nearest(shown, want);
            out[size_t(y) * w + x] = uint8_t(k);
            if (!dither)
                continue;
            // Clamped so a colour the palette cannot reach does not smear.
            auto clamp = [](float v) { return Clamp(v, -0.06f, 0.06f); };
            Lab err = {clamp(want.l - shown[k].l), clamp(want.a - shown[k].a), clamp(want.b - shown[k].b)};
            auto add = [](Lab &to, Lab err, float f) {
                to.l += err.l * f, to.a += err.a * f, to.b += err.b * f;
            };
            add(row[x + 1 + dir], err, 7 / 16.0f);
            add(next[x + 1 - dir], err, 3 / 16.0f);
            add(next[x + 1], err, 5 / 16.0f);
            add(next[x + 1 + dir], err, 1 / 16.0f);
        }
        // The next row's error becomes the current row's. The old buffer is reused and zeroed at
        // the top of the following row.
        std::swap(row, next);
    }
    return out;
}

// The palette for a picture: out->palette, and its colours as seen in Oklab.
static std::vector<Lab> Quant_choosePalette(const Image &image, const QuantOptions &options, Indexed *out)
{
    std::vector<Bucket> buckets = Histogram(image);
    // Only count - fixedCount entries are free, and the median cut's centres seed them.
    int wanted = options.count - options.fixedCount;
    std::vector<Vec3> centres = MedianCut(buckets, wanted);

    // k-means over the histogram; the fixed entries attract colours but stay put.
    std::vector<Vec3> all(options.fixed, options.fixed + options.fixedCount);
    all.insert(all.end(), centres.begin(), centres.end());
    // Six k-means rounds. Each bucket goes, by its mean Lab, to the nearest entry, fixed entries
    // included. Only the free entries then move to the pixel-weighted mean of their buckets. An
    // entry that wins no bucket keeps its colour.
    for (int iteration = 0; iteration < 6; iteration++) {
        std::vector<Lab> labs;
        for (Vec3 c : all)
            labs.push_back(ToOklab(c));
        std::vector<Vec3> sums(all.size(), V3(0));
        std::vector<float> counts(all.size(), 0);
        for (const Bucket &b : buckets) {
            int k = Nearest(labs, b.lab);
            sums[k] = sums[k] + b.colour * b.count;
            counts[k] += b.count;
        }
        for (size_t k = options.fixedCount; k < all.size(); k++)
            if (counts[k] > 0)
                all[k] = sums[k] * (1 / counts[k]);
    }
    // The free entries are sorted by lightness while the fixed ones stay first. Oklab is
    // recomputed on every comparison.
    std::sort(all.begin() + options.fixedCount, all.end(),
              [](Vec3 p, Vec3 q) { return ToOklab(p).l < ToOklab(q).l; });
    // If the median cut stopped early, or count is below 256, the remaining entries repeat the
    // last colour.
    while (all.size() < 256)
        all.push_back(all.back());

    // Only the first count entries are offered to the dithering. Each is passed through Shown, so
    // errors are measured against the colours the DAC produces, not the wished ones.
    std::vector<Lab> shown;
    for (int i = 0; i < 256; i++) {
        out->palette[i * 3] = Quant_paletteByte(all[i].x);
        out->palette[i * 3 + 1] = Quant_paletteByte(all[i].y);
        out->palette[i * 3 + 2] = Quant_paletteByte(all[i].z);
        if (i < options.count)
            shown.push_back(ToOklab(Shown(all[i])));
    }
    return shown;
}

// The picture in out->palette's colours (shown), dithered.
static void Quant_map(const Image &image, const QuantOptions &options, const std::vector<Lab> &shown, Indexed *out)
{
    // A tiling texture is dithered with a margin of its own wrapped pixels
    // round it, so its edges are dithered like its middle and the seam
    // between its last and first columns looks like any other.
    int w = image.width, h = image.height;
    // With a 256-wide texture and a 16-pixel margin, padded column 0 reads source column 240 and
    // padded column 16 reads source column 0. The modulo wraps correctly only while the margin is
    // no larger than the width and height.
    int margin = options.wrap ? 16 : 0;
    int pw = w + 2 * margin, ph = h + 2 * margin;
    std::vector<Lab> input(size_t(pw) * ph);
    for (int y = 0; y < ph; y++)
        for (int x = 0; x < pw; x++)
            input[size_t(y) * pw + x] = ToOklab(image.pixels[size_t((y - margin + h) % h) * w + (x - margin + w) % w]);
    // Only the middle w x h of the dithered result is kept. The margin exists only to feed error
    // into the edges.
    std::vector<uint8_t> padded = Dither(input, pw, ph, shown, options.dither);
    out->width = w;
    out->height = h;
    out->pixels.resize(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out->pixels[size_t(y) * w + x] = padded[size_t(y + margin) * pw + x + margin];
}

void Quant_reduce(const Image &image, const QuantOptions &options, Indexed *out)
{
    // Quant_choosePalette runs first and fills out->palette. Quant_map then sets the size and
    // pixels.
    Quant_map(image, options, Quant_choosePalette(image, options, out), out);
}

void Quant_reduceShared(const std::vector<Image> &images, const QuantOptions &options, std::vector<Indexed> *out)
{
    // One tall picture of them all chooses the palette: its histogram is theirs together.
    Image all = Image_make(images[0].width, 0);
    for (const Image &im : images) {
        all.pixels.insert(all.pixels.end(), im.pixels.begin(), im.pixels.end());
        all.height += im.height;
    }
    Indexed first;
    std::vector<Lab> shown = Quant_choosePalette(all, options, &first);
    // Each picture is dithered alone, so error from one picture's last row never reaches the next
    // picture.
    out->assign(images.size(), Indexed{});
    for (size_t i = 0; i < images.size(); i++) {
        memcpy((*out)[i].palette, first.palette, sizeof first.palette);
        Quant_map(images[i], options, shown, &(*out)[i]);
    }
}
