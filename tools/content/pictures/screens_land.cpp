// The screens set outdoors at dawn: a boy flying a kite ("boi2"), the
// chapel on its hill, and the closing "The End" over the sea.
#include "noise.h"
#include "pictures.h"
#include "type.h"

// Every screen here is 640 x 480, and Silhouette walks these bounds.
constexpr int W = 640, H = 480;

// 2D distances in pixels, negative inside.
static float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// t is the point's projection onto segment a-b, clamped to 0..1. The distance to that nearest
// point, minus r, gives a rounded segment.
static float Capsule(float x, float y, float ax, float ay, float bx, float by, float r)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = Saturate((px * dx + py * dy) / (dx * dx + dy * dy));
    return std::hypot(px - dx * t, py - dy * t) - r;
}
// Outside a corner, the distance is the hypot of the positive overshoots. Inside, it is the larger
// (least negative) of dx and dy.
static float Box(float x, float y, float cx, float cy, float hw, float hh)
{
    float dx = std::fabs(x - cx) - hw, dy = std::fabs(y - cy) - hh;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// A dark shape against the dawn with a warm rim where its edge faces the sun.
template <typename Fn> static void Silhouette(Image &im, Fn dist, Vec3 body, float sunX, float sunY)
{
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float cover = 0, rim = 0;
            // A 2 x 2 grid of samples at quarter offsets. cover counts the quarters that fall
            // inside the shape.
            for (int s = 0; s < 4; s++) {
                float px = x + 0.25f + 0.5f * (s & 1), py = y + 0.25f + 0.5f * (s >> 1);
                float d = dist(px, py);
                if (d >= 0)
                    continue;
                cover += 0.25f;
                // Towards the sun the shape's edge lies close: the gradient says which way.
                float gx = dist(px + 1, py) - d, gy = dist(px, py + 1) - d;
                float tx = sunX - px, ty = sunY - py, tl = std::hypot(tx, ty);
                float facing = Saturate((gx * tx + gy * ty) / (std::hypot(gx, gy) * tl + 1e-6f));
                // The rim lights only samples within 3.5 pixels of the edge, strongest right at
                // it.
                rim += 0.25f * Smooth(-3.5f, 0.0f, d) * facing;
            }
            if (cover == 0)
                continue;
            Vec3 &c = Image_at(im, x, y);
            // The warm rim is averaged over covered samples only, then the shade is mixed in by
            // coverage to antialias the edge. Each call paints over what earlier calls left.
            Vec3 shade = body + V3(1.0f, 0.62f, 0.36f) * (rim / cover) * 0.9f;
            c = Mix(c, shade, cover);
        }
}

Image Art_renderBoy()
{
    // The same fractions passed to Art_renderDawnLand, turned into pixels, so rims face the sun
    // that is drawn.
    const float sunX = 0.64f * W, sunY = 0.60f * H;
    Image im = Art_renderDawnLand(W, H, 0.64f, 0.64f, 0.60f, 401, false);
    // The near hill with grass on its crest.
    auto hill = [](float x, float y) {
        // y grows downward, so the crest is highest at x = 190 and drops 0.0009 x 100² = 9 pixels
        // 100 pixels away. The function returns crest - y, which is negative below the crest, i.e.
        // inside the hill.
        float crest = 372 + 0.0009f * (x - 190) * (x - 190) + 6 * Noise_fbm(x / 40, 0.5f, 1 << 20, 3, 402);
        // Grass lifts the crest by up to 14 pixels where the noise is positive.
        float grass = std::max(0.0f, Noise_fbm(x / 3.0f, 0.3f, 1 << 20, 2, 403)) * 14;
        return crest - grass * Smooth(40, 0, std::fabs(Fract(x / 7) - 0.5f) * 14) - y;
    };
    // The boy: standing, one arm up holding the line.
    const float bx = 196, by = 372;
    // The boy is a union (min) of a head, a neck, a torso box and capsule limbs. His feet rest at
    // by = 372, on the crest near its highest point.
    auto boy = [=](float x, float y) {
        float d = Circle(x, y, bx + 2, by - 118, 13);
        d = std::min(d, Capsule(x, y, bx + 2, by - 104, bx, by - 98, 5));
        d = std::min(d, Capsule(x, y, bx, by - 92, bx - 1, by - 58, 12));
        d = std::min(d, Capsule(x, y, bx - 4, by - 52, bx - 10, by - 4, 6.5f));
        d = std::min(d, Capsule(x, y, bx + 5, by - 52, bx + 12, by - 4, 6.5f));
        d = std::min(d, Capsule(x, y, bx - 9, by - 92, bx - 20, by - 64, 4.5f));
        d = std::min(d, Capsule(x, y, bx - 20, by - 64, bx - 18, by - 50, 4));
        // The raised arm ends at (bx + 34, by - 136), which is exactly where the kite line begins.
        d = std::min(d, Capsule(x, y, bx + 9, by - 92, bx + 24, by - 112, 4.5f));
        d = std::min(d, Capsule(x, y, bx + 24, by - 112, bx + 34, by - 136, 4));
        return std::min(d, Box(x, y, bx, by - 76, 13, 18) - 2);
    };
    // The kite high to the right, its line and the bows of its tail.
    const float kx = 470, ky = 120;
    auto kite = [=](float x, float y) {
        float u = x - kx, v = y - ky;
        // The kite frame is rotated by the angle whose cosine and sine are 0.94 and 0.34.
        float ca = 0.94f, sa = 0.34f;
        float ru = ca * u + sa * v, rv = -sa * u + ca * v;
        // A diamond with half-extents 26 across, 30 above the cross-spar and 48 below. It is
        // scaled by 20 into a rough pixel distance.
        float d = (std::fabs(ru) / 26 + std::fabs(rv + (rv < 0 ? 0 : 0)) / (rv < 0 ? 30 : 48) - 1) * 20;
        float line = 1e9f;
        for (int i = 0; i < 40; i++) {  // the line sags between hand and kite
            float t0 = i / 40.0f, t1 = (i + 1) / 40.0f;
            auto px = [&](float t) { return Mix(bx + 34, kx - 10, t); };
            // The sag 60t(1 - t) peaks at 15 pixels halfway along the line.
            auto py = [&](float t) { return Mix(by - 136, ky + 30, t) + 60 * t * (1 - t); };
            line = std::min(line, Capsule(x, y, px(t0), py(t0), px(t1), py(t1), 0.6f));
        }
        float tail = 1e9f;
        for (int i = 0; i < 5; i++) {
            // Five bows, each 14 pixels further left and 18 lower, with a sine wobble.
            float tx = kx + 8 - i * 14, ty = ky + 52 + i * 18 + 6 * std::sin(i * 1.7f);
            tail = std::min(tail, Capsule(x, y, tx - 5, ty - 3, tx + 5, ty + 3, 2.2f));
        }
        return std::min(std::min(d, line), tail);
    };
    // The order sets overlap: the boy covers the hill, and the kite and its line cover both.
    Silhouette(im, hill, V3(0.06f, 0.035f, 0.07f), sunX, sunY);
    Silhouette(im, boy, V3(0.07f, 0.04f, 0.08f), sunX, sunY);
    Silhouette(im, kite, V3(0.22f, 0.07f, 0.12f), sunX, sunY);
    return im;
}

Image Art_renderChapel()
{
    const float sunX = 0.28f * W, sunY = 0.66f * H;
    Image im = Art_renderDawnLand(W, H, 0.7f, 0.28f, 0.66f, 501, false);
    auto hill = [](float x, float y) {
        // A Gaussian bump centred at x = 430 lifts the crest up to 46 pixels, and the chapel
        // stands on it.
        float crest = 360 - 46 * std::exp(-std::pow((x - 430) / 170, 2.0f)) + 4 * Noise_fbm(x / 30, 0.5f, 1 << 20, 3, 502);
        return crest - y;
    };
    // Nave with a pitched roof, a porch, and a tower with its spire and cross.
    auto chapel = [](float x, float y) {
        float nave = Box(x, y, 450, 292, 62, 26);
        // The roof is the intersection (max) of a wedge with its apex at y = 222 and the region
        // above y = 268. The nave's top edge sits at 266.
        float roof = std::max((std::fabs(x - 450) * 0.647f - (y - 222)) * 0.84f, y - 268);
        float tower = Box(x, y, 372, 252, 16, 66);
        // The spire is a cone from its tip at y = 132, widening 0.33 per pixel downward and cut
        // off at 190, just below the tower's top at 186.
        float spire = std::max(std::max((std::fabs(x - 372) - (y - 132) * 0.33f) * 0.95f, 132 - y), y - 190);
        // The cross spans y 108..132, standing on the spire's tip.
        float cross = std::min(Box(x, y, 372, 120, 1.8f, 12), Box(x, y, 372, 116, 7, 1.8f));
        float porch = Box(x, y, 528, 302, 18, 16);
        return std::min(std::min(std::min(nave, roof), std::min(tower, spire)), std::min(cross, porch));
    };
    Silhouette(im, hill, V3(0.05f, 0.03f, 0.06f), sunX, sunY);
    Silhouette(im, chapel, V3(0.09f, 0.05f, 0.09f), sunX, sunY);
    // Candlelight in the arched windows.
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float glow = 0;
            // Four arched windows 26 pixels apart, each a box joined to a round top. Smooth(0.8,
            // -0.8, d) gives a one-pixel soft edge. They are painted after the silhouettes so they
            // glow over the dark walls.
            for (int i = 0; i < 4; i++) {
                float wx = 412 + i * 26;
                float d = std::min(Box(x + 0.5f, y + 0.5f, wx, 294, 4, 9), Circle(x + 0.5f, y + 0.5f, wx, 285, 4));
                glow += Smooth(0.8f, -0.8f, d);
            }
            float tw = std::min(Box(x + 0.5f, y + 0.5f, 372, 226, 4, 8), Circle(x + 0.5f, y + 0.5f, 372, 218, 4));
            glow += Smooth(0.8f, -0.8f, tw) * 0.8f;
            if (glow > 0)
                Image_at(im, x, y) = Mix(Image_at(im, x, y), Shown8(255, 196, 110), Saturate(glow));
        }
    // A few birds crossing the light.
    const float birds[][3] = {{210, 150, 7}, {236, 136, 5}, {252, 160, 6}, {180, 128, 4}};
    for (const auto &b : birds) {
        // Captures b by reference; it is used only within the same loop turn.
        auto wing = [&](float x, float y) {
            float s = b[2];
            return std::min(Capsule(x, y, b[0] - s, b[1] - s * 0.5f, b[0], b[1], 0.7f),
                            Capsule(x, y, b[0], b[1], b[0] + s, b[1] - s * 0.6f, 0.7f));
        };
        Silhouette(im, wing, V3(0.1f, 0.05f, 0.1f), sunX, sunY);
    }
    return im;
}

Image Art_renderTheEnd()
{
    Image im = Art_renderDawnLand(W, H, 0.7f, 0.5f, 0.685f, 601, true);
    // Separate masks let each line of type take its own colour.
    Mask title = Mask_make(W, H), small = Mask_make(W, H);
    Type_drawCentred(&title, {TYPE_SERIF_ITALIC, 108, 2}, W / 2.0f, 170, "The End");
    Type_drawCentred(&small, {TYPE_SANS, 14, 9}, W / 2.0f, 214, "AN AUBADE BY IMRA");
    // A soft glow under the type, as if the letters held the first light.
    Mask glow = Mask_make(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float s = 0;
            // A 7 x 7 grid of samples every 2 pixels within ±6, divided by 49: a box blur about 13
            // pixels wide.
            for (int j = -6; j <= 6; j += 2)
                for (int i = -6; i <= 6; i += 2)
                    s += Mask_sample(title, x + i + 0.5f, y + j + 0.5f);
            glow.values[y * W + x] = s / 49;
        }
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            Vec3 &c = Image_at(im, x, y);
            // The glow is added before the ink is mixed over it, so the letters themselves stay
            // opaque.
            c = c + V3(0.45f, 0.25f, 0.15f) * glow.values[y * W + x];
            float t = title.values[y * W + x];
            // The ink warms from y = 90 to y = 170, down through the title.
            Vec3 ink = Mix(Shown8(255, 240, 214), Shown8(255, 200, 150), Saturate((y - 90) / 80.0f));
            c = Mix(c, ink, t);
            c = Mix(c, Shown8(236, 210, 200), small.values[y * W + x] * 0.9f);
        }
    return im;
}
