// The tunnel maps: for every pixel of the 320 x 200 screen, the texel of a
// 256 x 256 texture it shows. Each map casts the pixel's ray into a shape
// (a round tube or a floor and a ceiling) and turns the hit point into
// texture coordinates: distance along the flight gives the row, the position
// across gives the column. Far away, where the texels would shrink below a
// pixel, the distance is capped so the map stays smooth.
#include "pictures.h"

constexpr int SCREEN_W = 320, SCREEN_H = 200;

static uint16_t Texel(float row, float column)
{
    int r = int(std::floor(row)) & 255, c = int(std::floor(column)) & 255;
    return uint16_t(r * 256 + c);
}

// A pixel's ray in camera space; screen pixels are 5/6 as wide as tall at 4:3.
static Vec3 Ray(int x, int y, float focal)
{
    return {(x + 0.5f - SCREEN_W / 2) / (SCREEN_H / 2 * 1.2f), -(y + 0.5f - SCREEN_H / 2) / (SCREEN_H / 2), focal};
}

// A tube of radius 1 along z, seen from (eyeX, eyeY) inside it.
static std::vector<uint16_t> Tube(float focal, float eyeX, float eyeY, float rowsPerUnit, float turns, float maxDepth)
{
    std::vector<uint16_t> map(SCREEN_W * SCREEN_H);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            Vec3 d = Ray(x, y, focal);
            // |e + t d|^2 = 1 in the xy plane; the eye is inside, so take the far root.
            float a = d.x * d.x + d.y * d.y, b = eyeX * d.x + eyeY * d.y, c = eyeX * eyeX + eyeY * eyeY - 1;
            float t = (-b + std::sqrt(b * b - a * c)) / std::max(a, 1e-9f);
            float depth = std::min(t * d.z, maxDepth);
            float hx = eyeX + t * d.x, hy = eyeY + t * d.y;
            float angle = std::atan2(hy, hx) / 6.2831853f;
            map[y * SCREEN_W + x] = Texel(depth * rowsPerUnit, angle * 256 * turns);
        }
    return map;
}

std::vector<uint16_t> Maps_roundTunnel()
{
    return Tube(0.9f, 0, 0, 48, 1, 9);
}

std::vector<uint16_t> Maps_longTunnel()
{
    // A narrow lens and an eye off the axis: the tube runs far into the distance.
    return Tube(2.2f, 0.35f, -0.25f, 24, 2, 30);
}

std::vector<uint16_t> Maps_flatTunnel(int variant)
{
    // Floor and ceiling: height of each above and below the eye, and a roll.
    float floorY = variant == 0 ? 1.0f : 0.7f, ceilingY = variant == 0 ? 1.0f : 1.6f;
    float roll = variant == 0 ? 0.0f : 0.12f, maxDepth = variant == 0 ? 14.0f : 18.0f;
    float cr = std::cos(roll), sr = std::sin(roll);
    std::vector<uint16_t> map(SCREEN_W * SCREEN_H);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            Vec3 d = Ray(x, y, 1.0f);
            Vec3 r = {d.x * cr - d.y * sr, d.x * sr + d.y * cr, d.z};
            float h = r.y < 0 ? floorY : ceilingY;
            float t = h / std::max(std::fabs(r.y), 1e-6f);
            float depth = t * r.z;
            if (depth > maxDepth)
                t *= maxDepth / depth, depth = maxDepth;
            float across = t * r.x + (r.y < 0 ? 0 : 0.5f);  // ceiling tiles offset from the floor's
            map[y * SCREEN_W + x] = Texel(depth * 32, across * 64);
        }
    return map;
}
