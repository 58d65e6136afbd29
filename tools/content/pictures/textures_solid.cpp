// The material textures of the scenes and the tunnel: masonry, riveted
// plates, glazed and terracotta tiles, granite, brass, glass, camouflage and
// a whole pizza. Each is a relief lit by the show's low sun, and tiles.
#include "noise.h"
#include "pictures.h"
#include "pizza.h"

constexpr int SIZE = 256;

static float U(float x, int period) { return x * period / SIZE; }
static float Wrap(float v) { return v - SIZE * std::floor(v / SIZE); }

template <typename Fn> static Image Texture(Fn fn)
{
    Image im = Image_make(SIZE, SIZE);
    Image_fillSupersampled(im, [&](float x, float y) { return Art_display(fn(x, y)); });
    return im;
}

// Dark ashlar in running bond, four courses high, under a night sky with
// the first low light catching its edges; one block a repeat carries a
// gilded boss, the brightest thing in it. The stone stays well below the
// light colours the caller adds to its palette for text.
Image Art_renderHoleStone()
{
    const float blockW = SIZE / 3.0f;  // three blocks a course, four courses
    auto block = [=](float x, float y, int *id) {
        x = Wrap(x + 20), y = Wrap(y + 32);  // no joint on the picture's edge
        int row = int(std::floor(y / 64));
        float bx = Wrap(x + (row & 1) * blockW / 2), by = Wrap(y);
        int c = std::min(int(bx / blockW), 2);
        *id = row * 8 + c;
        float lx = bx - c * blockW, ly = by - row * 64;
        return std::min(std::min(lx, blockW - lx), std::min(ly, 64 - ly));  // distance to the joint
    };
    auto boss = [](float x, float y) {  // distance from the boss's middle, wrapped
        float dx = Wrap(x - HOLE_STONE_BOSS_X + SIZE / 2) - SIZE / 2, dy = Wrap(y - HOLE_STONE_BOSS_Y + SIZE / 2) - SIZE / 2;
        return std::sqrt(dx * dx + dy * dy);
    };
    auto height = [&](float x, float y) {
        int id;
        float d = block(Wrap(x), Wrap(y), &id);
        float rough = Noise_fbm(U(x, 16), U(y, 16), 16, 4, 101 + id % 7);
        float h = 6 * Smooth(0.5f, 6.0f, d) + 1.6f * rough;
        float r = boss(x, y);
        if (r < HOLE_STONE_BOSS_R)
            h = std::max(h, 6 + 0.9f * std::sqrt(HOLE_STONE_BOSS_R * HOLE_STONE_BOSS_R - r * r));
        return h;
    };
    return Texture([&](float x, float y) {
        int id;
        float d = block(x, y, &id);
        Vec3 n = Art_reliefNormal(height, x, y, 0.8f);
        float tint = float(Noise_hash(id, 0, 102) % 1000) / 1000.0f;
        float speck = Noise_fbm(U(x, 32), U(y, 32), 32, 3, 103);
        Vec3 stone = Mix(Rgb8(58, 56, 78), Rgb8(84, 72, 88), tint) * (0.85f + 0.3f * speck);
        Vec3 mortar = Rgb8(20, 18, 30);
        Vec3 albedo = Mix(mortar, stone, Smooth(1.0f, 3.5f, d));
        float r = boss(x, y);
        float gilt = Smooth(HOLE_STONE_BOSS_R + 0.5f, HOLE_STONE_BOSS_R - 1.0f, r);
        albedo = Mix(albedo, Rgb8(150, 104, 56), gilt);
        return Art_lightRelief(n, albedo, 12, 0.08f + 0.2f * gilt) * 0.8f;
    });
}

// Weathered steel plates with rivets, a little rust in the seams.
Image Art_renderHolePlates()
{
    auto height = [](float x, float y) {
        float px = Wrap(x + 64), py = Wrap(y + 32);  // no seam on the picture's edge
        float lx = std::fmod(px, 128.0f), ly = std::fmod(py, 64.0f);
        float seam = std::min(std::min(lx, 128 - lx), std::min(ly, 64 - ly));
        float h = 3 * Smooth(0.0f, 3.0f, seam);
        for (int i = 0; i < 4; i++) {  // rivets along the top and bottom of each plate
            float rx = 16 + i * 32, dx = lx - rx;
            for (float ry : {7.0f, 57.0f}) {
                float r = std::sqrt(dx * dx + (ly - ry) * (ly - ry));
                h += 3 * std::sqrt(Saturate(1 - r * r / 16));
            }
        }
        return h + 0.5f * Noise_fbm(U(x, 32), U(y, 32), 32, 2, 111);
    };
    return Texture([&](float x, float y) {
        Vec3 n = Art_reliefNormal(height, x, y, 0.6f);
        float lx = std::fmod(Wrap(x + 64), 128.0f), ly = std::fmod(Wrap(y + 32), 64.0f);
        float seam = std::min(std::min(lx, 128 - lx), std::min(ly, 64 - ly));
        float rust = Smooth(0.1f, 0.6f, Noise_fbm(U(x, 8), U(y, 8), 8, 5, 112) + 0.5f * Smooth(8, 0, seam));
        float brushed = Noise_fbm(U(x, 2), U(y, 128), 2, 2, 113);
        Vec3 steel = Mix(Rgb8(92, 100, 118), Rgb8(124, 130, 146), 0.5f + 0.5f * brushed);
        Vec3 albedo = Mix(steel, Rgb8(130, 62, 30), rust);
        return Art_lightRelief(n, albedo, 30, 0.6f * (1 - rust)) * 1.05f;
    });
}

// Glazed ceramic tiles in two colours, and terracotta hexagons.
Image Art_renderTiles(int which)
{
    if (which == 0) {
        auto height = [](float x, float y) {
            float lx = std::fmod(Wrap(x + 16), 32.0f), ly = std::fmod(Wrap(y + 16), 32.0f);
            float d = std::min(std::min(lx, 32 - lx), std::min(ly, 32 - ly));
            return 4 * Smooth(0.8f, 3.5f, d);
        };
        return Texture([&](float x, float y) {
            Vec3 n = Art_reliefNormal(height, x, y, 0.5f);
            int tx = int(Wrap(x + 16) / 32), ty = int(Wrap(y + 16) / 32);
            float lx = std::fmod(Wrap(x + 16), 32.0f), ly = std::fmod(Wrap(y + 16), 32.0f);
            float d = std::min(std::min(lx, 32 - lx), std::min(ly, 32 - ly));
            float glaze = 0.5f + 0.5f * Noise_fbm(U(x, 8), U(y, 8), 8, 3, 121);
            Vec3 tile = ((tx + ty) & 1) ? Mix(Rgb8(20, 60, 110), Rgb8(40, 90, 150), glaze)
                                        : Mix(Rgb8(220, 210, 190), Rgb8(245, 238, 220), glaze);
            Vec3 albedo = Mix(Rgb8(90, 84, 80), tile, Smooth(0.8f, 2.0f, d));
            return Art_lightRelief(n, albedo, 60, 0.9f);
        });
    }
    // Hexagons: 8 across and a lattice that repeats exactly in 256 x 256.
    auto hex = [](float x, float y, float *edge, int *id) {
        y = Wrap(y + 14);  // rows of hexagons meet away from the picture's edge
        const float w = 32, h = 256.0f / 10;  // 8 columns, 10 rows of half-offset hexes
        float best = 1e9f, second = 1e9f;
        for (int j = -1; j <= 11; j++)
            for (int i = -1; i <= 8; i++) {
                float cx = (i + 0.5f * (j & 1)) * w, cy = j * h;
                float dx = x - cx, dy = (y - cy) * w / h / 1.1547f;
                float d = std::sqrt(dx * dx + dy * dy);
                if (d < best) {
                    second = best, best = d;
                    *id = ((i % 8 + 8) % 8) + 8 * ((j % 10 + 10) % 10);
                } else if (d < second) {
                    second = d;
                }
            }
        *edge = (second - best) * 0.5f;
    };
    auto height = [&](float x, float y) {
        float e = 0;
        int id = 0;
        hex(Wrap(x), Wrap(y), &e, &id);
        return 4 * Smooth(0.5f, 3.0f, e) + 0.6f * Noise_fbm(U(x, 16), U(y, 16), 16, 3, 131);
    };
    return Texture([&](float x, float y) {
        float e = 0;
        int id = 0;
        hex(x, y, &e, &id);
        Vec3 n = Art_reliefNormal(height, x, y, 0.6f);
        float tint = float(Noise_hash(id, 1, 132) % 1000) / 1000.0f;
        Vec3 clay = Mix(Rgb8(150, 66, 40), Rgb8(200, 110, 64), tint);
        Vec3 albedo = Mix(Rgb8(200, 190, 170), clay, Smooth(0.5f, 1.5f, e));
        return Art_lightRelief(n, albedo, 10, 0.1f) * 1.05f;
    });
}

// Dark polished granite, charcoal and wine with a few flecks of white quartz:
// a floor that lets the brass stand out, and the whitest colour of the
// greetings scene, which its greetings are written in.
Image Art_renderGranite()
{
    return Texture([](float x, float y) {
        Cells c = Noise_cells(U(x, 24), U(y, 24), 24, 141);
        float kind = float(c.id % 100) / 100.0f;
        Vec3 grain = kind < 0.45f ? Rgb8(66, 60, 72) : kind < 0.75f ? Rgb8(104, 60, 64) : kind < 0.93f
                     ? Rgb8(26, 22, 30) : Rgb8(240, 238, 232);
        float cloud = Noise_fbm(U(x, 4), U(y, 4), 4, 4, 142);
        Vec3 colour = grain * (0.8f + 0.25f * cloud) * (0.9f + 0.1f * Smooth(0.0f, 0.2f, c.f2 - c.f1));
        return colour * 0.95f;
    });
}

// Brushed brass with a soft hammered relief: dark old bronze, except a
// band of polished gold along the bottom quarter (rows 192 to 255), which
// the greetings scene keeps for its monument so that it shines among the
// hall's darker brass.
Image Art_renderBrass()
{
    auto height = [](float x, float y) {
        Cells c = Noise_cells(U(x, 10), U(y, 10), 10, 151);
        return 3 * c.f1 * c.f1;
    };
    return Texture([&](float x, float y) {
        Vec3 n = Art_reliefNormal(height, x, y, 0.7f);
        float brush = Noise_fbm(U(x, 128), U(y, 2), 128, 2, 152);
        float polished = std::max(Smooth(184, 194, y), Smooth(6, 0, y));  // on past the last row into the first
        Vec3 bronze = Mix(Rgb8(110, 70, 36), Rgb8(140, 96, 50), 0.5f + 0.5f * brush) * 0.45f;
        Vec3 gold = Mix(Rgb8(200, 140, 40), Rgb8(250, 200, 90), 0.5f + 0.5f * brush);
        return Art_lightRelief(n, Mix(bronze, gold, polished), 24, 0.3f + 0.9f * polished);
    });
}

// Deep sea-green glass with bubbles and light caught in its depth, dark
// enough to be the night the monument glows in.
Image Art_renderGlass()
{
    return Texture([](float x, float y) {
        float depth = Noise_fbm(U(x, 3), U(y, 3), 3, 5, 161);
        Vec3 c = Mix(Rgb8(4, 22, 34), Rgb8(30, 96, 104), Saturate(0.5f + depth));
        for (int layer = 0; layer < 2; layer++) {
            Cells b = Noise_cells(U(x, 12 + 8 * layer), U(y, 12 + 8 * layer), 12 + 8 * layer, 162 + layer);
            float r = 0.12f + 0.1f * float(b.id % 100) / 100;
            if (b.id % 3 == 0 && b.f1 < r) {
                float q = b.f1 / r;
                c = c * (0.7f + 0.3f * q) + V3(0.6f, 0.9f, 0.85f) * Smooth(0.7f, 1.0f, q) * 0.3f;
            }
        }
        float streak = std::pow(Noise_ridged(U(x, 4), U(y, 4), 4, 3, 164), 4.0f);
        return c + V3(0.5f, 0.7f, 0.6f) * streak * 0.25f;
    });
}

// Four-colour woodland camouflage printed on cotton twill: each ink lies
// unevenly, thinner where the cloth's pale ground shows through and darker
// where the second screen overlaps the first a little off register; the
// threads show as a fine diagonal weave and slubbed rows and columns.
Image Art_renderCamouflage()
{
    const Vec3 colours[4] = {Rgb8(86, 92, 54), Rgb8(122, 104, 66), Rgb8(46, 58, 38), Rgb8(30, 28, 24)};
    const Vec3 ground = Rgb8(150, 140, 104);
    auto ink = [](float x, float y) {
        float a = Noise_fbm(U(x, 4), U(y, 4), 4, 4, 171);
        float b = Noise_fbm(U(x, 5), U(y, 5), 5, 4, 172);
        float c = Noise_fbm(U(x, 6), U(y, 6), 6, 4, 173);
        return a > 0.12f ? 1 : b > 0.08f ? 2 : c > 0.22f ? 3 : 0;
    };
    return Texture([&](float x, float y) {
        int k = ink(x, y), shifted = ink(Wrap(x + 1.5f), Wrap(y + 1.0f));
        Vec3 colour = colours[k];
        if (shifted > k)  // the darker screen printed over this one, off register
            colour = Mix(colour, colours[shifted], 0.55f) * 0.85f;
        // Ink density: blotchy at the scale of a hand, speckled at a thread's.
        float density = 0.80f + 0.16f * Noise_fbm(U(x, 16), U(y, 16), 16, 3, 175) +
                        0.08f * Noise_fbm(U(x, 64), U(y, 64), 64, 1, 176);
        float thin = Smooth(0.55f, 0.8f, Noise_fbm(U(x, 32), U(y, 32), 32, 2, 177));
        colour = Mix(colour * density, ground, 0.35f * thin);
        // Twill: threads rising one way every four texels, slubs along rows and columns.
        int ix = int(x) & (SIZE - 1), iy = int(y) & (SIZE - 1);
        float twill = ((ix + iy) & 3) < 2 ? 1.06f : 0.94f;
        float slub = 0.96f + 0.04f * float(Noise_hash(0, iy, 178) % 3) + 0.03f * float(Noise_hash(ix, 0, 179) % 2);
        return colour * twill * slub;
    });
}

// One whole pizza seen from above, cut in eight, on a checked cloth: melted
// cheese, tomato, basil and pepperoni inside a risen crust. In the cloth's
// top left corner, strips of lit colour for the chickens (pizza.h).
Image Art_renderPizzaTexture()
{
    const float middle = SIZE / 2.0f, topping = PIZZA_RADIUS - 13;
    auto polar = [=](float x, float y, float *angle) {
        float dx = x - middle, dy = y - middle;
        *angle = std::atan2(dy, dx);
        return std::sqrt(dx * dx + dy * dy);
    };
    auto pepperoni = [](float x, float y, float *r) {
        Cells c = Noise_cells(U(x, 7), U(y, 7), 7, 181);
        *r = c.f1;
        return c.id % 2 == 0 && c.f1 < 0.3f;
    };
    auto cut = [&](float x, float y) {  // distance to the nearest of the eight cuts
        float a, r = polar(x, y, &a);
        const float eighth = float(M_PI) / 4;
        float k = std::round(a / eighth) * eighth;
        return r * std::fabs(std::sin(a - k));
    };
    auto height = [&](float x, float y) {
        float a, r = polar(x, y, &a);
        if (r > PIZZA_RADIUS)
            return 0.0f;
        if (r > topping)  // the crust: a risen rim
            return 3 + 5 * std::sin(float(M_PI) * (r - topping) / (PIZZA_RADIUS - topping)) +
                   0.6f * Noise_fbm(U(x, 16), U(y, 16), 16, 3, 186);
        float pr, h = 3 + 2 * Noise_fbm(U(x, 6), U(y, 6), 6, 5, 182);
        if (pepperoni(x, y, &pr))
            h = std::max(h, 5.5f - 6 * pr * pr);
        return h - 2.5f * Smooth(1.6f, 0.0f, cut(x, y));
    };
    return Texture([&](float x, float y) {
        int row = int(y) - PIZZA_STRIP_Y, column = int(x) - PIZZA_STRIP_X;
        if (row >= 0 && row < PIZZA_STRIPS * PIZZA_STRIP_H && column >= 0 && column < PIZZA_STRIP_W) {
            // Shadow to light, as the baked light of a rounded shape.
            static const Vec3 lit[PIZZA_STRIPS][2] = {
                {Rgb8(70, 66, 82), Rgb8(255, 250, 236)},  {Rgb8(40, 22, 14), Rgb8(214, 140, 70)},
                {Rgb8(70, 6, 8), Rgb8(255, 70, 50)},      {Rgb8(96, 50, 6), Rgb8(255, 214, 60)},
                {Rgb8(4, 4, 6), Rgb8(40, 36, 44)}};
            const Vec3 *c = lit[row / PIZZA_STRIP_H];
            float t = Saturate((x - PIZZA_STRIP_X) / PIZZA_STRIP_W);
            return Mix(c[0], c[1], t * t * (3 - 2 * t));
        }
        float a, r = polar(x, y, &a);
        Vec3 n = Art_reliefNormal(height, x, y, 0.7f);
        if (r > PIZZA_RADIUS + 1) {  // the cloth: red and cream checks that tile
            int cx = int(std::floor((x + 8) / 16)) & 1, cy = int(std::floor((y + 8) / 16)) & 1;  // no edge on the wrap
            float weave = 0.9f + 0.1f * Noise_fbm(U(x, 64), U(y, 64), 64, 2, 187);
            Vec3 cloth = cx && cy ? Rgb8(150, 30, 34) : cx || cy ? Rgb8(200, 110, 100) : Rgb8(236, 220, 196);
            float shadow = Smooth(PIZZA_RADIUS + 1, PIZZA_RADIUS + 8, r);  // under the pizza's rim
            return Art_lightRelief(V3(0, 0, 1), cloth * weave * (0.55f + 0.45f * shadow), 8, 0);
        }
        Vec3 albedo;
        float pr;
        if (r > topping) {
            float baked = Smooth(0.2f, 1.0f, (r - topping) / (PIZZA_RADIUS - topping));
            albedo = Mix(Rgb8(228, 170, 90), Rgb8(170, 96, 40), baked) *
                     (0.9f + 0.2f * Noise_fbm(U(x, 32), U(y, 32), 32, 2, 188));
        } else {
            float cheese = Noise_fbm(U(x, 6), U(y, 6), 6, 5, 182);
            float browned = Smooth(0.35f, 0.6f, Noise_fbm(U(x, 8), U(y, 8), 8, 4, 183));
            Vec3 melt = Mix(Rgb8(252, 222, 130), Rgb8(214, 140, 50), browned);
            albedo = Mix(Rgb8(176, 36, 22), melt, Smooth(-0.3f, -0.05f, cheese));
            if (pepperoni(x, y, &pr))
                albedo = Mix(Rgb8(160, 34, 26), Rgb8(110, 20, 18), Smooth(0.15f, 0.3f, pr)) *
                         (0.85f + 0.3f * Noise_fbm(U(x, 32), U(y, 32), 32, 2, 184));
            Cells basil = Noise_cells(U(x, 6), U(y, 6), 6, 185);
            if (!pepperoni(x, y, &pr) && basil.id % 4 == 0 && basil.f1 < 0.14f)
                albedo = Mix(Rgb8(30, 90, 30), Rgb8(70, 140, 44), basil.f1 / 0.14f);
            albedo = albedo * (1 - 0.5f * Smooth(1.6f, 0.0f, cut(x, y)));
        }
        return Art_lightRelief(n, albedo, 30, r > topping ? 0.2f : 0.35f);
    });
}
