// See art.h.
#include "art.h"

#include <algorithm>

Vec3 Art_display(Vec3 c)
{
    auto tone = [](float v) {
        v = std::max(v, 0.0f);
        // Any input at or above 1 reaches 1 after the ×1.25 below: 1/(1+0.25) = 0.8, and 0.8 ×
        // 1.25 = 1. Smaller values lift gently, e.g. 0.5 → 0.444 → 0.556 → about 0.77 after the
        // 1/2.2 power.
        v = v / (1.0f + 0.25f * v);  // a gentle shoulder; 1.0 maps to 1.0
        return std::pow(Saturate(v * 1.25f), 1.0f / 2.2f);
    };
    return {tone(c.x), tone(c.y), tone(c.z)};
}

// Needs count ≥ 1 and stops sorted by position. Between two stops the blend weight is
// smoothstepped. In the dawn sky, t = 0.095 lies midway between 0.05 and 0.14, so u = 0.5 and the
// weight is 0.5.
Vec3 Art_ramp(const ColourStop *stops, int count, float t)
{
    if (t <= stops[0].at)
        return stops[0].colour;
    for (int i = 1; i < count; i++)
        if (t <= stops[i].at) {
            float u = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Mix(stops[i - 1].colour, stops[i].colour, u * u * (3 - 2 * u));
        }
    return stops[count - 1].colour;
}

Vec3 Art_dawnSky(float e, float d)
{
    // Zenith indigo, through violet and rose to a warm amber band at the horizon.
    static const ColourStop sky[] = {
        {0.00f, {1.10f, 0.50f, 0.16f}}, {0.05f, {0.80f, 0.28f, 0.14f}}, {0.14f, {0.40f, 0.12f, 0.18f}},
        {0.30f, {0.16f, 0.04f, 0.12f}}, {0.60f, {0.03f, 0.012f, 0.08f}}, {1.00f, {0.002f, 0.003f, 0.02f}},
    };
    // The ramp only covers 0..1, so below the horizon it takes the horizon stop, and the next step
    // darkens it.
    Vec3 c = Art_ramp(sky, 6, std::max(e, 0.0f));
    // The blend toward the dusky rose is complete at e ≤ -1/6.
    if (e < 0)
        c = Mix(c, V3(0.22f, 0.09f, 0.12f), Saturate(-e * 6));
    // The sun's glow: a wide warm halo and a tight bright core.
    float halo = std::exp(-d * 4.0f) * 0.6f + std::exp(-d * 14.0f) * 1.4f;
    c = c + V3(1.0f, 0.45f, 0.15f) * halo;
    // The edges run from 0.035 to 0.028, so the disc brightens as d shrinks and is full at d ≤
    // 0.028.
    if (d < 0.035f)
        c = c + V3(6.0f, 4.6f, 3.0f) * Smooth(0.035f, 0.028f, d);
    return c;
}

Image Image_make(int width, int height, Vec3 fill)
{
    Image im;
    im.width = width;
    im.height = height;
    // The size_t product keeps width × height from overflowing int.
    im.pixels.assign(size_t(width) * height, fill);
    return im;
}

Mask Mask_make(int width, int height)
{
    Mask m;
    m.width = width;
    m.height = height;
    m.values.assign(size_t(width) * height, 0.0f);
    return m;
}

float Mask_sample(const Mask &m, float x, float y)
{
    // The half-pixel shift puts texel centres on whole coordinates. For x = 3.5, x0 = 3 and fx =
    // 0, so column 3 is read unblended.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) {
        // Samples outside the mask count as empty coverage, so shapes fade out over their last
        // half pixel.
        if (xi < 0 || yi < 0 || xi >= m.width || yi >= m.height)
            return 0.0f;
        return m.values[size_t(yi) * m.width + xi];
    };
    return Mix(Mix(at(x0, y0), at(x0 + 1, y0), fx), Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

Vec3 Art_lightRelief(Vec3 n, Vec3 albedo, float shininess, float specular)
{
    const Vec3 sun = Normalize(V3(-0.6f, -0.55f, 0.58f));
    const Vec3 sunColour = V3(1.25f, 0.95f, 0.72f), skyColour = V3(0.20f, 0.20f, 0.32f);
    float diffuse = std::max(Dot(n, sun), 0.0f);
    // The fill is 1 for a face turned straight up and 0.5 for a vertical wall.
    float fill = 0.5f + 0.5f * n.z;
    // This is the half vector between the sun and a viewer looking straight down. The highlight is
    // added in the sun's colour without the albedo.
    Vec3 h = Normalize(sun + V3(0, 0, 1));
    float spec = std::pow(std::max(Dot(n, h), 0.0f), shininess) * specular;
    return albedo * (sunColour * diffuse + skyColour * fill) + sunColour * spec;
}
