// See noise.h. Gradient noise on a lattice whose coordinates are taken modulo
// the period before hashing, which is what makes it tile.
#include "noise.h"

#include <cmath>

uint32_t Noise_hash(int32_t x, int32_t y, uint32_t seed)
{
    // The seed and both coordinates are multiplied by odd constants and combined. The shifts and
    // multiplies below spread every input bit over the whole word.
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

static int Wrap(int v, int period)
{
    // In C++ the remainder keeps the dividend's sign, so -1 % 256 is -1. Adding the period maps it
    // to 255.
    v %= period;
    return v < 0 ? v + period : v;
}

static float Corner(int xi, int yi, float dx, float dy, int period, uint32_t seed)
{
    uint32_t h = Noise_hash(Wrap(xi, period), Wrap(yi, period), seed);
    // The low 16 bits pick the gradient's angle in 0..2π. The result is the unit gradient dotted
    // with the offset from that corner.
    float a = float(h & 0xFFFF) * (6.2831853f / 65536.0f);
    return std::cos(a) * dx + std::sin(a) * dy;
}

float Noise_gradient(float x, float y, int period, uint32_t seed)
{
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // These are the quintic fade curves 6t⁵ − 15t⁴ + 10t³. Their slope is zero at both ends of a
    // cell, so cells join smoothly, and t = 0.5 gives 0.5.
    float ux = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
    float uy = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    float a = Corner(xi, yi, fx, fy, period, seed);
    float b = Corner(xi + 1, yi, fx - 1, fy, period, seed);
    float c = Corner(xi, yi + 1, fx, fy - 1, period, seed);
    float d = Corner(xi + 1, yi + 1, fx - 1, fy - 1, period, seed);
    float top = a + (b - a) * ux, bottom = c + (d - c) * ux;
    // The factor 1.41 widens the raw range to about -1..1.
    return (top + (bottom - top) * uy) * 1.41f;
}

// Gradient noise is zero on its lattice, and every octave's lattice passes
// through the picture's edge; a constant shift per octave keeps the period
// and stops the edge from being a special line.
static float Shift(int octave) { return 0.37f + 0.29f * octave; }

float Noise_fbm(float x, float y, int period, int octaves, uint32_t seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; o++) {
        sum += Noise_gradient(x + Shift(o), y + Shift(o + 3), period, seed + uint32_t(o) * 101) * amp;
        norm += amp;
        // The period doubles with the frequency, so every octave still tiles. With 3 octaves the
        // weights 0.5, 0.25 and 0.125 sum to a norm of 0.875.
        x *= 2, y *= 2, period *= 2, amp *= 0.5f;
    }
    return sum / norm;
}

float Noise_ridged(float x, float y, int period, int octaves, uint32_t seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; o++) {
        // 1 − |n| peaks where the noise crosses zero, and squaring it narrows those crests.
        float n = 1 - std::fabs(Noise_gradient(x + Shift(o), y + Shift(o + 3), period, seed + uint32_t(o) * 131));
        sum += n * n * amp;
        norm += amp;
        x *= 2, y *= 2, period *= 2, amp *= 0.5f;
    }
    return sum / norm;
}

Cells Noise_cells(float x, float y, int period, uint32_t seed)
{
    x += Shift(1), y += Shift(2);
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    // Starting at 1e9 lets the first candidate fill f1.
    Cells c = {1e9f, 1e9f, 0};
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int cx = xi + i, cy = yi + j;
            uint32_t h = Noise_hash(Wrap(cx, period), Wrap(cy, period), seed);
            // Each cell's feature point lies 0.1..0.9 inside its cell. Checking the 3 × 3
            // neighbouring cells therefore finds both the nearest and the second-nearest point.
            float px = cx + float(h & 0xFFFF) / 65536.0f * 0.8f + 0.1f;
            float py = cy + float(h >> 16) / 65536.0f * 0.8f + 0.1f;
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = h;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}
