// The screens with an object in the morning light: the bronze title plaque,
// the big pizza on its board, and four television sets. Each is a height
// field (sampled once, then read bilinearly) shaded with a low warm sun that
// casts shadows across it.
#include "noise.h"
#include "pictures.h"
#include "type.h"

// Every screen here is 640 x 480.
constexpr int W = 640, H = 480;

// Runs fn once at each pixel centre, passing ctx through. Renderers read the mask with
// Mask_sample, so a costly height function runs once per pixel rather than once per supersample.
static Mask Heights(int w, int h, float (*fn)(float, float, const void *), const void *ctx)
{
    Mask m = Mask_make(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            m.values[size_t(y) * w + x] = fn(x + 0.5f, y + 0.5f, ctx);
    return m;
}

// How much of the sun reaches (x, y): march towards the light over the heights.
static float SunShadow(const Mask &heights, float x, float y, float lx, float ly, float rise)
{
    // 24 steps 1.6 pixels apart reach 38.4 pixels toward the light, and the ray climbs `rise` per
    // pixel. Each unit the heights stand above the ray removes half the light, so 2 units give
    // full shadow. The darkest step wins. Callers pass their sunDir's x and y as lx and ly.
    float base = Mask_sample(heights, x, y), lit = 1;
    for (int i = 1; i <= 24; i++) {
        float t = i * 1.6f;
        float above = Mask_sample(heights, x + lx * t, y + ly * t) - base - t * rise;
        lit = std::min(lit, Saturate(1 - above * 0.5f));
    }
    return lit;
}

static Vec3 HeightNormal(const Mask &heights, float x, float y)
{
    auto h = [&](float px, float py) { return Mask_sample(heights, px, py); };
    return Art_reliefNormal(h, x, y, 0.75f);
}

static float RoundBox(float x, float y, float cx, float cy, float hw, float hh, float r)
{
    // hw and hh are the outer half sizes, and the corners are rounded by r. The result is negative
    // inside.
    float dx = std::fabs(x - cx) - hw + r, dy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - r;
}

// ---- The plaque: cast bronze with raised letters on a plaster wall, a band
// of sunlight from a window falling across it.
struct PlaqueText {
    // The letters must be drawn into this mask before Heights runs, because PlaqueHeight reads it.
    Mask type;
};

static float PlaqueHeight(float x, float y, const void *ctx)
{
    const PlaqueText *t = (const PlaqueText *)ctx;
    float wall = 1.2f * Noise_fbm(x / 60, y / 60, 1 << 20, 5, 701);
    float d = RoundBox(x, y, 320, 236, 230, 130, 18);
    if (d > 0)
        return wall;
    // The bevel lifts the plate from 10 at its edge to 15 ten pixels inward.
    float plate = 10 + 5 * Smooth(0, -10, d);  // a bevel round the edge
    // A raised frame 3 units high, running about 24 pixels inside the plate's edge and a few
    // pixels wide.
    float frame = std::fabs(RoundBox(x, y, 320, 236, 206, 106, 10));
    plate += 3 * Smooth(3, 0.5f, frame);
    // Letters stand 4 units proud of the plate.
    return plate + 4 * Mask_sample(t->type, x, y) + 0.3f * Noise_fbm(x / 8, y / 8, 1 << 20, 2, 702);
}

Image Art_renderPlaque()
{
    PlaqueText text = {Mask_make(W, H)};
    Type_drawCentred(&text.type, {TYPE_SERIF_BOLD, 110, 14}, 320, 250, "IMRA");
    Type_drawCentred(&text.type, {TYPE_SERIF_ITALIC, 40, 3}, 320, 310, "presents");
    Type_drawCentred(&text.type, {TYPE_SANS, 15, 10}, 320, 160, "MCMXCVIII");
    Mask heights = Heights(W, H, PlaqueHeight, &text);
    Image im = Image_make(W, H);
    Image_fillSupersampled(im, [&](float x, float y) {
        Vec3 n = HeightNormal(heights, x, y);
        float d = RoundBox(x, y, 320, 236, 230, 130, 18);
        float patina = Smooth(0.1f, 0.5f, Noise_fbm(x / 50, y / 50, 1 << 20, 5, 703));
        float letter = Mask_sample(text.type, x, y);
        Vec3 bronze = Mix(Rgb8(120, 76, 36), Rgb8(70, 96, 80), patina * (1 - letter) * 0.7f);
        bronze = Mix(bronze, Rgb8(210, 160, 90), letter * 0.6f);  // polished where hands touch
        Vec3 wall = Mix(Rgb8(120, 96, 110), Rgb8(150, 120, 126), 0.5f + Noise_fbm(x / 20, y / 20, 1 << 20, 3, 704));
        bool metal = d < 0;
        Vec3 albedo = metal ? bronze : wall;
        // The window's light: a slanted band with soft edges, warm; the rest in blue shade.
        float band = Smooth(-40, 40, x * 0.8f + y * 0.6f - 180) * Smooth(40, -40, x * 0.8f + y * 0.6f - 560);
        float bars = Smooth(2, 6, std::fabs(std::fmod(x * 0.6f - y * 0.8f + 2000, 160.0f) - 80));
        // The shadow march runs along the same x and y as sunDir below.
        float sun = band * bars * SunShadow(heights, x, y, -0.8f, -0.6f, 0.55f);
        const Vec3 sunDir = Normalize(V3(-0.8f, -0.6f, 0.75f));
        float diffuse = std::max(Dot(n, sunDir), 0.0f);
        // The Blinn half vector between the sun and a viewer looking down z.
        Vec3 h = Normalize(sunDir + V3(0, 0, 1));
        float spec = metal ? std::pow(std::max(Dot(n, h), 0.0f), 30.0f) * 1.6f : 0;
        // Warm sun is gated by the band, the bars and the shadow. A cool ambient is stronger on
        // faces turned toward the viewer.
        Vec3 light = V3(1.6f, 1.15f, 0.78f) * (diffuse + spec) * sun + V3(0.16f, 0.17f, 0.26f) * (0.6f + 0.4f * n.z);
        return Art_display(albedo * light + (metal ? V3(0.02f) : V3(0)));
    });
    return im;
}

// ---- The pizza: on a wooden board on a table, cut in eight, from above.
static float PizzaHeight(float x, float y, const void *)
{
    float board = 6 + 0.3f * Noise_fbm(x / 200, y / 8, 1 << 20, 2, 801);
    float r = std::hypot(x - 330, y - 236);
    // Beyond r = 228, the board's edge falls from 6 to 0 over 228..238, then the table grain takes
    // over.
    if (std::hypot(x - 330, y - 236) > 228)
        return (Smooth(238, 228, r) * 6) + 0.4f * Noise_fbm(x / 300, y / 6, 1 << 20, 2, 802);
    if (r > 212)
        return board;
    // The crust is a half-ellipse centred at r = 196, 16 pixels to either side and up to 14 high,
    // faded in over 170..186.
    float crust = 14 * std::sqrt(Saturate(1 - std::pow((r - 196) / 16, 2.0f))) * Smooth(170, 186, r);
    crust += 2 * Noise_fbm(x / 14, y / 14, 1 << 20, 3, 803) * Smooth(170, 190, r);
    float top = 8 + 2.5f * Noise_fbm(x / 24, y / 24, 1 << 20, 4, 804);
    // The higher of crust and topping wins. The topping exists only inside r = 192.
    float h = std::max(crust, r < 192 ? top : 0.0f) + board;
    // Pepperoni is a dome in every third cell id, up to 0.3 cell (about 14 pixels) from the
    // feature. Art_renderBigPizza makes the same call with seed 805, so its colour lands on these
    // bumps.
    Cells c = Noise_cells(x / 46, y / 46, 1 << 20, 805);
    if (r < 170 && c.id % 3 == 0 && c.f1 < 0.3f)
        h += 3 * std::sqrt(Saturate(1 - c.f1 * c.f1 / 0.09f)) + 1;
    // The knife's cuts.
    float a = std::atan2(y - 236, x - 330) + 3.14159265f;
    float cut = std::fabs(std::fmod(a + 0.2f, 0.7853982f) - 0.3926991f);
    if (cut > 0.3926991f - 1.5f / std::max(r, 1.0f))
        h -= 5;
    return h;
}

Image Art_renderBigPizza()
{
    Mask heights = Heights(W, H, PizzaHeight, nullptr);
    Image im = Image_make(W, H);
    Image_fillSupersampled(im, [&](float x, float y) {
        Vec3 n = HeightNormal(heights, x, y);
        float r = std::hypot(x - 330, y - 236);
        // Planks are 96 pixels tall. Each plank shifts the grain, and a 2-pixel seam at every
        // plank's top is darkened.
        float plank = std::floor(y / 96);
        float grain = Noise_fbm(x / 160 + plank * 3, y / 5, 1 << 20, 4, 810);
        Vec3 table = Mix(Rgb8(90, 50, 30), Rgb8(130, 78, 44), 0.5f + 0.7f * grain) *
                     (std::fmod(y, 96.0f) < 2 ? 0.4f : 1.0f);
        Vec3 board = Mix(Rgb8(180, 128, 74), Rgb8(214, 164, 100), 0.5f + 0.6f * Noise_fbm(x / 200, y / 7, 1 << 20, 3, 811));
        Vec3 albedo = r < 232 ? board : table;
        float shine = 0.08f;
        // Inside r = 212, the pizza's colours replace the board's.
        if (r < 212) {
            float bake = Noise_fbm(x / 20, y / 20, 1 << 20, 4, 812);
            Vec3 crust = Mix(Rgb8(210, 140, 60), Rgb8(130, 70, 30), Smooth(0.0f, 0.5f, bake) * Smooth(180, 205, r) +
                             0.3f * Smooth(0.2f, 0.6f, bake));
            float cheese = Noise_fbm(x / 30, y / 30, 1 << 20, 5, 813);
            Vec3 top = Mix(Rgb8(180, 40, 24), Mix(Rgb8(250, 214, 120), Rgb8(214, 140, 50), Smooth(0.25f, 0.6f, bake)),
                           Smooth(-0.3f, -0.05f, cheese));
            // The same cells as PizzaHeight, so toppings agree with the bumps. The first matching
            // topping wins, and each sets its own shine for the specular term.
            Cells c = Noise_cells(x / 46, y / 46, 1 << 20, 805);
            if (r < 170 && c.id % 3 == 0 && c.f1 < 0.3f)
                top = Mix(Rgb8(160, 34, 28), Rgb8(110, 22, 20), Smooth(0.2f, 0.3f, c.f1)), shine = 0.5f;
            else if (r < 170 && c.id % 7 == 1 && std::fabs(c.f1 - 0.12f) < 0.05f)
                top = Rgb8(30, 26, 24), shine = 0.6f;  // olive rings
            else if (r < 175 && c.id % 5 == 2 && c.f1 < 0.16f)
                top = Mix(Rgb8(30, 100, 30), Rgb8(70, 140, 50), c.f1 / 0.16f);  // basil
            else
                shine = 0.3f;
            // Topping gives way to crust over r 176..186.
            albedo = Mix(top, crust, Smooth(176, 186, r));
        }
        const Vec3 sunDir = Normalize(V3(-0.7f, -0.7f, 0.8f));
        float sun = SunShadow(heights, x, y, -0.7f, -0.7f, 0.45f);
        float diffuse = std::max(Dot(n, sunDir), 0.0f);
        float spec = std::pow(std::max(Dot(n, Normalize(sunDir + V3(0, 0, 1))), 0.0f), 40.0f) * shine * 2;
        // Sunlight is stronger toward (120, 60) and fades over 100..700 pixels from it.
        float pool = Smooth(700, 100, std::hypot(x - 120, y - 60));  // the window's light falls from the upper left
        Vec3 light = V3(1.5f, 1.1f, 0.75f) * (diffuse + spec) * sun * (0.5f + 0.6f * pool) +
                     V3(0.14f, 0.14f, 0.22f) * (0.6f + 0.4f * n.z);
        return Art_display(albedo * light);
    });
    return im;
}

// ---- Four television sets stacked two by two, each showing a picture of
// the show, glowing in a dim room at dawn.
struct TvSet {
    // The centre of a cabinet. picture is read as a 256-wide texture.
    float cx, cy;
    const Image *picture;
};
// With the four centres below, the cabinets span x 40..312 and 328..600 and y 20..228 and
// 248..456. None overlap, so TvHeight gives at most one cabinet's height at any point.
static const float TV_HW = 136, TV_HH = 104;  // half size of a cabinet

static float TvHeight(float x, float y, const void *ctx)
{
    const TvSet *sets = (const TvSet *)ctx;
    float h = 0.8f * Noise_fbm(x / 40, y / 40, 1 << 20, 3, 901);  // the wall
    for (int i = 0; i < 4; i++) {
        const TvSet &s = sets[i];
        float d = RoundBox(x, y, s.cx, s.cy, TV_HW, TV_HH, 14);
        if (d > 0)
            continue;
        h = 20 + 4 * Smooth(0, -8, d);
        // The screen is centred 28 pixels left of the cabinet's centre, with half sizes 92 x 80.
        // The knobs sit to its right.
        float bezel = RoundBox(x, y, s.cx - 28, s.cy, 92, 80, 20);
        if (bezel < 0) {
            float sx = (x - (s.cx - 28)) / 92, sy = (y - s.cy) / 80;
            // The glass rises to 24 at its centre and falls to 18 at the corners of its box.
            h = 18 + 6 * (1 - 0.5f * (sx * sx + sy * sy)) * Smooth(0, -6, bezel);  // the glass bulges
        }
        for (int k = 0; k < 2; k++) {
            // Two knobs 40 pixels apart at cx + 98, each a dome of radius 12 and height 6.
            float r = std::hypot(x - (s.cx + 98), y - (s.cy - 44 + k * 40));
            h += 6 * std::sqrt(Saturate(1 - r * r / 144));
        }
    }
    return h;
}

Image Art_renderFourScreens()
{
    // The four pictures are locals that sets points at, so they must outlive the fill below.
    Image ape = Art_renderApe(), start = Art_renderStart(), clouds = Art_renderMulti(2), sea = Art_renderPlasma(4);
    TvSet sets[4] = {{176, 124, &ape}, {464, 124, &start}, {176, 352, &clouds}, {464, 352, &sea}};
    Mask heights = Heights(W, H, TvHeight, sets);
    Image im = Image_make(W, H);
    Image_fillSupersampled(im, [&](float x, float y) {
        Vec3 n = HeightNormal(heights, x, y);
        Vec3 albedo = Mix(Rgb8(60, 52, 70), Rgb8(80, 66, 84), 0.5f + Noise_fbm(x / 30, y / 30, 1 << 20, 3, 902));
        Vec3 emit = V3(0);
        float shine = 0.05f;
        Vec3 glowLight = V3(0);
        for (int i = 0; i < 4; i++) {
            const TvSet &s = sets[i];
            float sx = (x - (s.cx - 28)) / 92, sy = (y - s.cy) / 80;
            // Light thrown by the screen onto what is around it.
            float dist = std::hypot(x - (s.cx - 28), y - s.cy);
            // Summed over all four sets before the cabinet test, so wall and cabinets both catch
            // every screen's light. It halves at about 164 pixels, where dist² / 900 reaches 30.
            glowLight = glowLight + V3(0.5f, 0.45f, 0.55f) * (30 / (30 + dist * dist / 900)) * 0.4f;
            if (RoundBox(x, y, s.cx, s.cy, TV_HW, TV_HH, 14) > 0)
                continue;
            float grain = Noise_fbm(x / 120, y / 3, 1 << 20, 3, 903 + i);
            albedo = Mix(Rgb8(92, 50, 28), Rgb8(140, 84, 44), 0.5f + 0.7f * grain);  // walnut veneer
            shine = 0.4f;
            float bezel = RoundBox(x, y, s.cx - 28, s.cy, 92, 80, 20);
            // A dark ring within 3 pixels outside the glass.
            if (bezel < 3)
                albedo = Rgb8(26, 24, 28), shine = 0.2f;
            if (bezel < 0) {
                // The tube: the picture bent by the curved glass, with scan lines and a dark rim.
                float k = 1 + 0.12f * (sx * sx + sy * sy);
                float u = (sx * k * 0.5f + 0.5f) * 255, v = (sy * k * 0.5f + 0.5f) * 255;
                int iu = int(Clamp(u, 0, 255)), iv = int(Clamp(v, 0, 255));
                // Rows are taken as 256 texels long, so every picture must be 256 wide.
                Vec3 p = s.picture->pixels[size_t(iv) * 256 + iu];
                // Converted from display to linear light before it is emitted.
                p = V3(std::pow(p.x, 2.2f), std::pow(p.y, 2.2f), std::pow(p.z, 2.2f));
                // cos(v·π) makes even texel rows full bright and odd rows half bright.
                float scan = 0.75f + 0.25f * std::cos(v * 3.14159265f);
                // The picture darkens within 14 pixels of the glass's edge.
                float vignette = Smooth(0, -14, bezel);
                emit = p * scan * vignette * 1.3f;
                albedo = V3(0.02f);
                shine = 1.0f;
            }
        }
        const Vec3 sunDir = Normalize(V3(-0.9f, -0.3f, 0.5f));
        // The sun band falls between x - 0.4y = 40 and 300.
        float band = Smooth(-60, 60, x - 0.4f * y - 40) * Smooth(60, -60, x - 0.4f * y - 300);
        float sun = band * SunShadow(heights, x, y, -0.9f, -0.3f, 0.5f);
        float diffuse = std::max(Dot(n, sunDir), 0.0f);
        float spec = std::pow(std::max(Dot(n, Normalize(sunDir + V3(0, 0, 1))), 0.0f), 50.0f) * shine;
        // emit is added after lighting, so the sun neither brightens nor shadows the pictures on
        // the tubes.
        Vec3 light = V3(1.3f, 0.9f, 0.62f) * (diffuse + spec) * sun + V3(0.10f, 0.10f, 0.16f) * (0.6f + 0.4f * n.z) +
                     glowLight * 0.35f;
        return Art_display(albedo * light + emit);
    });
    return im;
}
