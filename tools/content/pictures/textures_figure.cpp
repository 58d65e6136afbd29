// Textures with a subject: a drawer of wooden letterpress type ("bokstav"),
// an ape's face in clay, and the test card of the scene's television, drawn
// in two palette indices.
#include "noise.h"
#include "pictures.h"
#include "type.h"

constexpr int SIZE = 256;

// Maps a texel coordinate 0..256 onto 0..period, so noise of that period tiles once across the
// picture.
static float U(float x, int period) { return x * period / SIZE; }
// Wraps into [0, 256); for example -10 becomes 246.
static float Wrap(float v) { return v - SIZE * std::floor(v / SIZE); }

// A box blur of a tiling mask, so that type gets rounded shoulders.
static Mask BlurWrapped(const Mask &m, int radius)
{
    // This is a separable blur: pass 0 averages along x, pass 1 along y. The & 255 wraps at the
    // tile edge. After each pass the swap leaves the newest result in a, so a is returned.
    Mask a = m, b = m;
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < SIZE; y++)
            for (int x = 0; x < SIZE; x++) {
                float s = 0;
                for (int k = -radius; k <= radius; k++)
                    s += pass == 0 ? a.values[y * SIZE + ((x + k) & 255)] : a.values[((y + k) & 255) * SIZE + x];
                b.values[y * SIZE + x] = s / (2 * radius + 1);
            }
        std::swap(a, b);
    }
    return a;
}

// Bilinear sample with both corners wrapped, so the tile has no seam.
static float SampleWrapped(const Mask &m, float x, float y)
{
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) { return m.values[(yi & 255) * SIZE + (xi & 255)]; };
    return Mix(Mix(at(x0, y0), at(x0 + 1, y0), fx), Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// Height fields lit by the low sun throw shadows: march towards the light.
template <typename Fn> static float Shadow(Fn h, float x, float y)
{
    // Walks twelve steps of 1.5 towards the light, letting the ray rise 0.75 per unit. Terrain
    // above the ray darkens the point: 1 unit above gives 0.4, and 5/3 or more gives full shadow.
    // The darkest step wins.
    float base = h(x, y);
    float lit = 1;
    for (int i = 1; i <= 12; i++) {
        float t = i * 1.5f;
        float above = h(x - 0.72f * t, y - 0.66f * t) - base - t * 0.75f;
        lit = std::min(lit, Saturate(1 - above * 0.6f));
    }
    return lit;
}

Image Art_renderLetters()
{
    // Sixteen blocks, 64 pixels square; the letters read mirrored, as type does.
    std::vector<std::string> rows = Art_readLines("letters.txt");
    // The face is chosen by (i + j) % 4, so faces run in diagonals across the drawer.
    const char *faces[] = {TYPE_SERIF_BOLD, TYPE_SANS_BOLD, TYPE_SERIF_ITALIC, TYPE_CONDENSED_BOLD};
    Mask glyphs = Mask_make(SIZE, SIZE);
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            // Short or missing lines in the file fall back to "A".
            std::string letter = rows.size() > size_t(j) && rows[j].size() > size_t(i) ? rows[j].substr(i, 1) : "A";
            Mask one = Mask_make(64, 64);
            Type_drawCentred(&one, {faces[(i + j) % 4], 50}, 32, 50, letter);
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 64; x++)
                    glyphs.values[(j * 64 + y) * SIZE + i * 64 + x] = one.values[y * 64 + (63 - x)];
        }
    Mask soft = BlurWrapped(glyphs, 1);
    auto height = [&](float x, float y) {
        // Height is a bevel near each block's edges plus the softened glyphs. The bevel rises from
        // 0 at 1 pixel to 4 at 5 pixels from the edge, and the raised letters add up to 5 more.
        float lx = std::fmod(Wrap(x), 64.0f), ly = std::fmod(Wrap(y), 64.0f);
        float edge = std::min(std::min(lx, 64 - lx), std::min(ly, 64 - ly));
        return 4 * Smooth(1.0f, 5.0f, edge) + 5 * SampleWrapped(soft, x, y);
    };
    Image im = Image_make(SIZE, SIZE);
    Image_fillSupersampled(im, [&](float x, float y) {
        Vec3 n = Art_reliefNormal(height, x, y, 0.6f);
        // Block index 0..15 gives each block its own tint, and through id % 2 one of two grain
        // seeds.
        int id = int(x / 64) + 4 * int(y / 64);
        float tint = float(Noise_hash(id, 2, 191) % 1000) / 1000.0f;
        // Noise has period 4 along x and 64 along y, so the grain streaks along x.
        float grain = Noise_fbm(U(x, 4), U(y, 64), 4, 3, 192 + id % 2);
        Vec3 wood = Mix(Rgb8(150, 96, 52), Rgb8(196, 138, 80), 0.5f + 0.5f * grain) * (0.8f + 0.3f * tint);
        // Only the blurred glyph's core, above about 0.35, takes ink. Worn patches shift the ink
        // from near black to brown.
        float face = Smooth(0.35f, 0.6f, SampleWrapped(soft, x, y));
        float worn = Smooth(0.1f, 0.4f, Noise_fbm(U(x, 16), U(y, 16), 16, 3, 193));
        Vec3 ink = Mix(Rgb8(24, 20, 34), Rgb8(80, 50, 40), worn);
        Vec3 albedo = Mix(wood, ink, face);
        return Art_display(Art_lightRelief(n, albedo, 20, 0.25f) * (0.35f + 0.65f * Shadow(height, x, y)));
    });
    return im;
}

// Distances used by the ape's face; negative inside.
static float Ellipse(float x, float y, float cx, float cy, float rx, float ry)
{
    // Scaled distance to an ellipse: 0 on its outline and -min(rx, ry) at its centre. It is exact
    // only for circles.
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
}

Image Art_renderApe()
{
    auto head = [](float x, float y) { return Ellipse(x, y, 128, 118, 86, 82); };
    auto ears = [](float x, float y) {
        return std::min(Ellipse(x, y, 44, 116, 26, 30), Ellipse(x, y, 212, 116, 26, 30));
    };
    auto skin = [](float x, float y) {
        float eyes = std::min(Ellipse(x, y, 102, 112, 34, 30), Ellipse(x, y, 154, 112, 34, 30));
        return std::min(eyes, Ellipse(x, y, 128, 160, 56, 40));
    };
    auto height = [&](float x, float y) {
        float h = 0;
        float dh = head(x, y), de = ears(x, y);
        // Ears and head are domes of height 10 and 24 reached at depths 26 and 82. The max lets
        // the head rise over the ears where they overlap.
        if (de < 0)
            h = std::max(h, 10 * std::sqrt(Saturate(-de / 26)));
        if (dh < 0)
            h = std::max(h, 24 * std::sqrt(Saturate(-dh / 82)));
        float ds = skin(x, y);
        h += 4 * Smooth(2, -6, ds);  // the bare face stands a little proud
        // Brow ridge, muzzle, nostrils, mouth.
        h += 5 * Smooth(8, 0, std::fabs(Ellipse(x, y, 128, 128, 62, 36))) * Smooth(108, 96, y);
        h += 6 * Smooth(0, -30, Ellipse(x, y, 128, 165, 46, 30));
        h -= 3 * Smooth(0, -4, std::min(Ellipse(x, y, 119, 156, 5, 4), Ellipse(x, y, 137, 156, 5, 4)));
        // The mouth follows the parabola y = 182 + 0.004(x - 128)^2. At x = 158 that is y = 185.6,
        // and the cut fades out between 26 and 34 from the middle.
        float mouth = std::fabs(y - (182 + 0.004f * (x - 128) * (x - 128)));
        h -= 2.5f * Smooth(2.5f, 0, mouth) * Smooth(34, 26, std::fabs(x - 128));
        // Each socket sinks 6 between radii 20 and 10. An eyeball dome of radius 11 and height 7
        // sits in it.
        for (float ex : {102.0f, 154.0f}) {  // eyes set in their sockets
            float r = std::sqrt((x - ex) * (x - ex) + (y - 114) * (y - 114));
            h -= 6 * Smooth(20, 10, r);
            h += 7 * std::sqrt(Saturate(1 - r * r / 121));
        }
        return h;
    };
    Image im = Image_make(SIZE, SIZE);
    Image_fillSupersampled(im, [&](float x, float y) {
        Vec3 n = Art_reliefNormal(height, x, y, 0.7f);
        float fur = Noise_fbm(U(x, 64) + 0.3f * Noise_fbm(U(x, 8), U(y, 8), 8, 2, 201), U(y, 16), 64, 3, 202);
        float leaves = Noise_fbm(U(x, 5), U(y, 5), 5, 5, 203);
        Vec3 ground = Mix(Rgb8(20, 60, 60), Rgb8(90, 140, 80), Saturate(0.5f + leaves));
        ground = Mix(ground, Rgb8(240, 150, 90), Smooth(0.3f, 0.6f, leaves) * 0.6f);
        Vec3 albedo = ground;
        // Below 1 it includes a one-pixel fringe outside the head. That fringe is blended back to
        // ground at the end of the block.
        float inHead = std::min(head(x, y), ears(x, y));
        if (inHead < 1) {
            Vec3 hair = Mix(Rgb8(60, 34, 22), Rgb8(120, 70, 40), 0.5f + 0.6f * fur);
            Vec3 face = Mix(Rgb8(196, 140, 120), Rgb8(220, 170, 140), 0.5f + 0.5f * fur);
            albedo = Mix(hair, face, Smooth(1, -3, skin(x, y)));
            for (float ex : {102.0f, 154.0f}) {
                float r = std::sqrt((x - ex) * (x - ex) + (y - 114) * (y - 114));
                if (r < 11)
                    albedo = Mix(Rgb8(20, 12, 10), Rgb8(120, 70, 30), Smooth(11, 5, r) * 0.6f);
            }
            albedo = Mix(albedo, ground, Smooth(-1, 1, inHead));
        }
        float shine = inHead < 0 ? 0.35f : 0.05f;
        Vec3 c = Art_lightRelief(n, albedo, 30, shine);
        // Outside the head the leaves are darkened to 0.55 at the outline, brightening fully 14
        // pixels out.
        if (inHead > 0)
            c = c * (0.55f + 0.45f * Smooth(0, 14, inHead));  // the head's shadow on the leaves
        return Art_display(c * 1.1f);
    });
    return im;
}

// The television's test card: a sun over the sea in a ring, with the
// station's name. Two values only: 215 draws, 0 is the background.
Indexed Art_renderTelevision()
{
    Mask type = Mask_make(SIZE, SIZE);
    Type_drawCentred(&type, {TYPE_SANS_BOLD, 30, 4}, 128, 74, "AUBADE");
    Type_drawCentred(&type, {TYPE_SANS_BOLD, 22, 6}, 128, 214, "E TV");
    Indexed out;
    out.width = out.height = SIZE;
    out.pixels.assign(SIZE * SIZE, 0);
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            float cover = 0;
            for (int s = 0; s < 4; s++) {
                // Four samples per pixel, at the quarter points of a 2 x 2 grid.
                float px = x + 0.25f + 0.5f * (s & 1), py = y + 0.25f + 0.5f * (s >> 1);
                float dx = px - 128, dy = py - 128, r = std::sqrt(dx * dx + dy * dy);
                // Two rings: a thick one (r 115..121) and a thin one (r 107..109).
                bool ink = std::fabs(r - 118) < 3 || std::fabs(r - 108) < 1;
                // Grid lines every 32 pixels, one pixel wide, only above 84 and below 188. The +
                // 512 keeps fmod's argument positive.
                ink |= r < 104 && std::fmod(px + 512, 32.0f) < 1 && (py < 84 || py > 188);  // grid
                ink |= r < 104 && std::fmod(py + 512, 32.0f) < 1 && (py < 84 || py > 188);
                float sunR = std::sqrt(dx * dx + (py - 150) * (py - 150));
                // This band holds a disc of radius 34 round (128, 150) and a ring of rays between
                // radii 40 and 62. Each ray is 6 of every 15 degrees; 57.3 turns radians to
                // degrees and + 720 keeps fmod positive.
                if (py < 150 && py > 84)
                    ink |= sunR < 34 || (sunR > 40 && sunR < 62 && std::fmod(std::atan2(py - 150, dx) * 57.3f + 720, 15.0f) < 6);
                if (py >= 154 && py < 186 && r < 104)  // the sea: lines thinning towards the shore
                    ink |= std::fmod(py - 154, 8.0f) < 2.6f - (py - 154) / 16 && std::fabs(dx) < 40 + (py - 154) * 2;
                cover += ink ? 0.25f : 0;
            }
            // A pixel draws when the text or at least two of the four samples cover it.
            cover = std::max(cover, Mask_sample(type, x + 0.5f, y + 0.5f));
            out.pixels[y * SIZE + x] = cover >= 0.5f ? 215 : 0;
        }
    // Only entries 0 and 215 of the palette are set here.
    out.palette[0] = 18, out.palette[1] = 14, out.palette[2] = 40;
    out.palette[215 * 3] = 255, out.palette[215 * 3 + 1] = 236, out.palette[215 * 3 + 2] = 200;
    return out;
}
