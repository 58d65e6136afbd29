// The flowing textures: the start picture, the three multi-screen pictures
// and the five plasma pictures. All are 256 x 256 and tile: every noise is
// sampled over exactly one of its periods across the picture.
#include "noise.h"
#include "pictures.h"

constexpr int SIZE = 256;

// Texture coordinates 0..period for a texel position 0..256.
static float U(float x, int period) { return x * period / SIZE; }

template <typename Fn> static Image Texture(Fn fn)
{
    Image im = Image_make(SIZE, SIZE);
    Image_fillSupersampled(im, [&](float x, float y) { return Art_display(fn(x, y)); });
    return im;
}

// Rose and gold marble, with veins bright enough to carry white type.
Image Art_renderStart()
{
    static const ColourStop stone[] = {
        {0.00f, Rgb8(40, 14, 46)},   {0.30f, Rgb8(120, 38, 70)},  {0.55f, Rgb8(205, 92, 92)},
        {0.75f, Rgb8(240, 170, 110)}, {0.90f, Rgb8(255, 225, 170)}, {1.00f, Rgb8(255, 250, 235)},
    };
    return Texture([](float x, float y) {
        float wx = Noise_fbm(U(x, 4), U(y, 4), 4, 5, 11), wy = Noise_fbm(U(x, 4), U(y, 4), 4, 5, 12);
        float f = Noise_fbm(U(x, 3) + 1.6f * wx, U(y, 3) + 1.6f * wy, 3, 6, 13);
        float veins = std::pow(1 - std::fabs(std::sin((U(x, 2) + U(y, 1) + 2.2f * f) * 3.14159265f)), 6.0f);
        float t = Saturate(0.45f + 0.55f * f + 0.45f * veins);
        return Art_ramp(stone, 6, t) * (0.75f + 0.5f * veins) * 1.1f;
    });
}

// "start.pcx": the marble above, dimmed to dusk, round a glowing sun at texel
// (0, 0). The opening turns and zooms this picture about that texel, so
// what is mapped close to it wears the sun however the picture turns: the
// knot and its rings glow while the hall keeps the dark marble. The sun's
// rays sweep over them as the picture turns.
Image Art_renderStartSun()
{
    static const ColourStop glow[] = {
        {0.00f, Shown8(255, 252, 240)}, {0.05f, Shown8(255, 240, 190)}, {0.20f, Shown8(255, 205, 110)},
        {0.45f, Shown8(240, 140, 55)},  {0.70f, Shown8(190, 70, 45)},   {1.00f, Shown8(110, 30, 44)},
    };
    const float radius = 52;
    Image im = Art_renderStart();
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            float dx = float(x < SIZE / 2 ? x : x - SIZE), dy = float(y < SIZE / 2 ? y : y - SIZE);
            float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            float rays = 0.5f + 0.5f * std::cos(12 * a + 0.04f * r);
            Vec3 sun = Art_ramp(glow, 6, Saturate(r / radius - 0.1f * rays * Smooth(6, 18, r)));
            Vec3 dusk = Image_at(im, x, y) * V3(0.62f, 0.48f, 0.70f);
            Image_at(im, x, y) = Mix(dusk, sun, Smooth(radius + 6, radius - 6, r));
        }
    return im;
}

// The multi-screen pictures: a bevelled sun medallion, dawn clouds, crystal cells.
static Image SunMedallions()
{
    auto height = [](float x, float y) {
        // Two by two medallions; each a disc with rays and rings.
        float cx = std::fmod(x, 128.0f) - 64, cy = std::fmod(y, 128.0f) - 64;
        float r = std::sqrt(cx * cx + cy * cy), a = std::atan2(cy, cx);
        float disc = Smooth(56, 53, r);
        float rays = Smooth(0.2f, 0.8f, std::cos(a * 16)) * Smooth(20, 24, r) * Smooth(48, 44, r);
        float ring = Smooth(1.5f, 0.0f, std::fabs(r - 50)) + Smooth(1.5f, 0.0f, std::fabs(r - 18));
        float boss = Smooth(16, 4, r);
        return 6 * disc + 3 * rays + 2.5f * ring + 7 * boss;
    };
    return Texture([&](float x, float y) {
        auto h = [&](float px, float py) {
            return height(std::fmod(px + SIZE, float(SIZE)), std::fmod(py + SIZE, float(SIZE)));
        };
        Vec3 n = Art_reliefNormal(h, x, y, 0.7f);
        float cx = std::fmod(x, 128.0f) - 64, cy = std::fmod(y, 128.0f) - 64;
        float r = std::sqrt(cx * cx + cy * cy);
        float grain = 0.5f + 0.5f * Noise_fbm(U(x, 16), U(y, 16), 16, 3, 21);
        Vec3 gold = Mix(Rgb8(170, 110, 40), Rgb8(240, 190, 90), grain);
        Vec3 ground = Mix(Rgb8(60, 22, 60), Rgb8(110, 40, 80), grain);
        Vec3 albedo = Mix(ground, gold, Smooth(57, 54, r));
        return Art_lightRelief(n, albedo, 40, r < 56 ? 0.8f : 0.15f);
    });
}

static Image DawnClouds()
{
    return Texture([](float x, float y) {
        float d = Noise_fbm(U(x, 4), U(y, 4), 4, 6, 31);
        float cover = Smooth(-0.1f, 0.35f, d);
        // Light comes from below: the lower side of a cloud glows.
        float below = Noise_fbm(U(x, 4), U(y + 5, 4), 4, 6, 31);
        float lit = Saturate(0.5f + 2.5f * (below - d));
        Vec3 sky = Mix(Rgb8(38, 40, 96), Rgb8(150, 70, 120), 0.5f + 0.5f * Noise_fbm(U(x, 2), U(y, 2), 2, 3, 32));
        Vec3 cloud = Mix(Rgb8(110, 60, 110), Rgb8(255, 170, 110), lit);
        return Mix(sky * 0.8f, cloud * 1.3f, cover);
    });
}

static Image CrystalCells()
{
    return Texture([](float x, float y) {
        Cells c = Noise_cells(U(x, 8), U(y, 8), 8, 41);
        float edge = Smooth(0.0f, 0.09f, c.f2 - c.f1);
        float facet = float(c.id % 1000) / 1000.0f;
        Vec3 base = Mix(Rgb8(40, 30, 110), Rgb8(40, 130, 150), facet);
        if ((c.id >> 10) % 5 == 0)
            base = Rgb8(220, 150, 70);
        float glow = std::pow(1 - Saturate(c.f1 * 1.6f), 2.0f);
        Vec3 colour = base * (0.35f + 0.9f * glow) + V3(1.0f, 0.8f, 0.6f) * std::pow(glow, 8.0f) * 0.8f;
        return Mix(Rgb8(12, 8, 24), colour * 1.2f, edge);
    });
}

Image Art_renderMulti(int which)
{
    return which == 1 ? SunMedallions() : which == 2 ? DawnClouds() : CrystalCells();
}

// The plasma pictures: the whole dawn spectrum, the sea, embers, wood, silk.
Image Art_renderPlasma(int which)
{
    static const ColourStop dawn[] = {
        {0.0f, Rgb8(20, 16, 70)},   {0.25f, Rgb8(110, 30, 120)}, {0.5f, Rgb8(230, 70, 90)},
        {0.75f, Rgb8(250, 160, 60)}, {1.0f, Rgb8(255, 240, 190)},
    };
    static const ColourStop sea[] = {
        {0.0f, Rgb8(4, 20, 40)}, {0.4f, Rgb8(10, 80, 110)}, {0.75f, Rgb8(60, 170, 170)}, {1.0f, Rgb8(220, 250, 235)},
    };
    static const ColourStop embers[] = {
        {0.0f, Rgb8(20, 4, 8)}, {0.35f, Rgb8(120, 20, 10)}, {0.65f, Rgb8(230, 100, 20)}, {1.0f, Rgb8(255, 235, 150)},
    };
    static const ColourStop wood[] = {
        {0.0f, Rgb8(70, 32, 14)}, {0.5f, Rgb8(150, 80, 35)}, {1.0f, Rgb8(215, 150, 80)},
    };
    static const ColourStop silk[] = {
        {0.0f, Rgb8(30, 20, 80)},  {0.2f, Rgb8(40, 110, 160)}, {0.4f, Rgb8(120, 200, 170)},
        {0.6f, Rgb8(250, 210, 120)}, {0.8f, Rgb8(240, 110, 130)}, {1.0f, Rgb8(30, 20, 80)},
    };
    switch (which) {
    case 1:
        return Texture([](float x, float y) {
            float qx = Noise_fbm(U(x, 3), U(y, 3), 3, 4, 51), qy = Noise_fbm(U(x, 3), U(y, 3), 3, 4, 52);
            float f = Noise_fbm(U(x, 3) + 2 * qx, U(y, 3) + 2 * qy, 3, 5, 53);
            return Art_ramp(dawn, 5, Saturate(0.5f + 0.9f * f)) * 1.1f;
        });
    case 4:
        return Texture([](float x, float y) {
            float f = Noise_fbm(U(x, 4), U(y, 4), 4, 5, 61);
            float caustic = std::pow(Noise_ridged(U(x, 6) + f, U(y, 6) - f, 6, 3, 62), 3.0f);
            return Art_ramp(sea, 4, Saturate(0.35f + 0.5f * f + 0.6f * caustic)) * 1.1f;
        });
    case 5:
        return Texture([](float x, float y) {
            float r = Noise_ridged(U(x, 4), U(y, 4), 4, 6, 71);
            float f = Noise_fbm(U(x, 2), U(y, 2), 2, 3, 72);
            return Art_ramp(embers, 4, Saturate(r * 1.25f - 0.15f + 0.25f * f)) * 1.15f;
        });
    case 6:
        return Texture([](float x, float y) {
            // Rings around a knot: a periodic distance field, bent by noise.
            float f = Noise_fbm(U(x, 4), U(y, 4), 4, 5, 81);
            float k = std::sin(U(x, 1) * 6.2831853f) + std::cos(U(y, 1) * 6.2831853f);
            float rings = Fract(3.0f * k + 2.5f * f);
            float fibre = 0.5f + 0.5f * Noise_fbm(U(x, 64), U(y, 4), 64, 2, 82);
            float t = Saturate(0.25f + 0.6f * Smooth(0.0f, 0.8f, rings) * Smooth(1.0f, 0.85f, rings) + 0.2f * fibre);
            return Art_ramp(wood, 3, t) * 1.2f;
        });
    default:
        return Texture([](float x, float y) {
            float f = Noise_fbm(U(x, 2), U(y, 2), 2, 4, 91);
            float t = Fract(U(x, 1) + U(y, 2) * 0.5f + 1.4f * f);
            return Art_ramp(silk, 6, t) * (0.9f + 0.3f * f);
        });
    }
}
