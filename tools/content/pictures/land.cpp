// The dawn landscape that several pictures stand in: a sky from indigo to
// amber with clouds lit from below, layered hills fading into the mist, and
// optionally the sea with the sun's path on it. Painted in 2D, per pixel.
#include "noise.h"
#include "pictures.h"

// A hill line: height above the horizon (in picture heights) at x (0..1).
static float Ridge(float x, uint32_t seed, float scale)
{
    return scale * (0.55f + 0.45f * Noise_fbm(x * 3, 0.5f, 1 << 20, 5, seed));
}

static Vec3 Sky(float u, float v, float horizon, float sunX, float sunY, float aspect, uint32_t seed)
{
    float e = (horizon - v) * 1.6f;
    float dx = (u - sunX) * aspect, dy = v - sunY;
    Vec3 c = Art_dawnSky(e, std::sqrt(dx * dx + dy * dy) * 2.2f);
    // Thin stratus bands, lit rose and gold from below.
    float band = Noise_fbm(u * 2.5f, v * 11, 1 << 20, 6, seed + 7);
    float under = Noise_fbm(u * 2.5f, v * 11 + 0.35f, 1 << 20, 6, seed + 7);
    float cover = Smooth(-0.1f, 0.25f, band) * Smooth(0.02f, 0.12f, e) * Smooth(1.1f, 0.5f, e);
    float glow = std::exp(-std::sqrt(dx * dx + dy * dy) * 2.0f);
    float lit = Saturate(0.5f + 3 * (under - band));  // the undersides catch the sun
    Vec3 cloud = Mix(V3(0.05f, 0.02f, 0.06f), V3(1.3f, 0.42f, 0.22f) * (0.4f + glow * 1.6f), lit);
    return Mix(c, cloud, cover * 0.9f);
}

Image Art_renderDawnLand(int width, int height, float horizon, float sunX, float sunY, uint32_t seed, bool sea)
{
    Image im = Image_make(width, height);
    float aspect = float(width) / height;
    Image_fillSupersampled(im, [&](float px, float py) {
        float u = px / width, v = py / height;
        Vec3 c;
        if (!sea || v < horizon) {
            c = Sky(u, v, horizon, sunX, sunY, aspect, seed);
        } else {
            // The sea mirrors the sky, broken by ripples that shrink towards the horizon.
            float depth = (v - horizon) / (1 - horizon);
            float ripple = Noise_fbm(u * 40 / (depth + 0.05f), v * 300 / (depth + 0.2f), 1 << 20, 3, seed + 3);
            float mv = 2 * horizon - v + ripple * 0.02f * (depth + 0.1f);
            c = Sky(u + ripple * 0.01f, mv, horizon, sunX, sunY, aspect, seed) * 0.62f;
            float path = std::exp(-std::pow((u - sunX) * aspect / (0.03f + depth * 0.25f), 2.0f));
            float glitter = Smooth(0.25f, 0.6f, ripple) * path;
            c = c * (0.85f + 0.3f * path) + V3(1.6f, 1.0f, 0.55f) * glitter * 1.4f;
            c = Mix(c, V3(0.05f, 0.04f, 0.10f), depth * 0.35f);
        }
        // Hills, far to near: each layer darker and less veiled by the mist.
        const int layers = sea ? 2 : 4;
        for (int layer = 0; layer < layers; layer++) {
            float near = float(layer) / 3;
            float top = horizon - Ridge(u + layer * 0.37f, seed + 11 + layer, 0.05f + 0.06f * near);
            if (sea)
                top = horizon - Ridge(u * 0.7f + layer, seed + 11 + layer, 0.03f) * Smooth(0.45f, 0.1f, u) * 1.6f;
            float edge = Smooth(top - 0.0015f, top + 0.0015f, v);
            if (sea)
                edge *= Smooth(horizon + 0.002f, horizon, v);  // a headland: the sea stays in front
            if (edge <= 0)
                continue;
            Vec3 mist = Art_dawnSky(0.02f, 1.0f) * 0.8f;
            Vec3 land = Mix(V3(0.05f, 0.03f, 0.08f), mist, 0.75f * (1 - near));
            float low = Saturate((v - top) * 12);  // mist pools in the valleys
            land = Mix(land, mist, 0.3f * (1 - low) * (1 - near));
            // Fields and woods on the slopes, darker towards the viewer.
            land = land * (0.85f + 0.3f * Noise_fbm(u * 30, v * 90, 1 << 20, 4, seed + 21 + layer)) *
                   (1 - 0.5f * Saturate((v - horizon) * 3));
            c = Mix(c, land, edge);
        }
        return Art_display(c);
    });
    return im;
}
