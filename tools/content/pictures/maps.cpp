// The tunnel maps: for every pixel of the 320 x 200 screen, the texel of a
// 256 x 256 texture it shows. Each map casts the pixel's ray into a shape
// (a round tube or a floor and a ceiling) and turns the hit point into
// texture coordinates: distance along the flight gives the row, the position
// across gives the column. Far away, where neighbouring pixels would be more
// than a few texels apart, the distance is held at the depth where that
// begins, so the map stays smooth up to the vanishing point.
#include "pictures.h"

constexpr int SCREEN_W = 320, SCREEN_H = 200;
constexpr float MAX_TEXELS_PER_PIXEL = 6;

// A pixel's ray in camera space; screen pixels are 5/6 as wide as tall at 4:3.
static Vec3 Ray(float x, float y, float focal)
{
    return {(x - SCREEN_W / 2.0f) / (SCREEN_H / 2.0f * 1.2f), -(y - SCREEN_H / 2.0f) / (SCREEN_H / 2.0f), focal};
}

// Where a ray meets the shape: depth along the flight and position across
// (both in texels), with the depth of the hit capped at maxDepth.
struct Hit {
    float row, column;
};
typedef Hit (*ShapeFn)(Vec3 ray, float maxDepth, const void *shape);

static std::vector<uint16_t> Build(ShapeFn shape, const void *params, float focal)
{
    // First the depth at which neighbours drift too far apart.
    float cap = 1e9f;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            Hit h = shape(Ray(x + 0.5f, y + 0.5f, focal), 1e9f, params);
            Hit right = shape(Ray(x + 1.5f, y + 0.5f, focal), 1e9f, params);
            Hit down = shape(Ray(x + 0.5f, y + 1.5f, focal), 1e9f, params);
            float spread = std::max(std::max(std::fabs(h.row - right.row), std::fabs(h.row - down.row)),
                                    std::max(std::fabs(h.column - right.column), std::fabs(h.column - down.column)));
            if (spread > MAX_TEXELS_PER_PIXEL && spread < 128)  // 128 and more: the seam of an angle
                cap = std::min(cap, h.row);
        }
    std::vector<uint16_t> map(SCREEN_W * SCREEN_H);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            Hit h = shape(Ray(x + 0.5f, y + 0.5f, focal), cap, params);
            int r = int(std::floor(h.row)) & 255, c = int(std::floor(h.column)) & 255;
            map[y * SCREEN_W + x] = uint16_t(r * 256 + c);
        }
    return map;
}

// A tube of radius 1 along z, seen from a point inside it.
struct Tube {
    float eyeX, eyeY, rowsPerUnit, turns;
};

static Hit TubeHit(Vec3 d, float maxRow, const void *params)
{
    const Tube &s = *(const Tube *)params;
    // |e + t d|^2 = 1 in the xy plane; the eye is inside, so take the far root.
    float a = d.x * d.x + d.y * d.y, b = s.eyeX * d.x + s.eyeY * d.y, c = s.eyeX * s.eyeX + s.eyeY * s.eyeY - 1;
    float t = (-b + std::sqrt(b * b - a * c)) / std::max(a, 1e-12f);
    float hx = s.eyeX + t * d.x, hy = s.eyeY + t * d.y;
    float angle = std::atan2(hy, hx) / 6.2831853f + 0.5f;
    return {std::min(t * d.z * s.rowsPerUnit, maxRow), angle * 256 * s.turns};
}

std::vector<uint16_t> Maps_roundTunnel()
{
    static const Tube tube = {0, 0, 48, 1};
    return Build(TubeHit, &tube, 0.9f);
}

std::vector<uint16_t> Maps_longTunnel()
{
    // A narrow lens and an eye off the axis: the tube runs far into the distance.
    static const Tube tube = {0.35f, -0.25f, 24, 2};
    return Build(TubeHit, &tube, 2.2f);
}

// A floor below and a ceiling above the eye, the view turned by a roll.
struct Flat {
    float floorY, ceilingY, roll;
};

static Hit FlatHit(Vec3 d, float maxRow, const void *params)
{
    const Flat &s = *(const Flat *)params;
    float cr = std::cos(s.roll), sr = std::sin(s.roll);
    Vec3 r = {d.x * cr - d.y * sr, d.x * sr + d.y * cr, d.z};
    float h = r.y < 0 ? s.floorY : s.ceilingY;
    float t = h / std::max(std::fabs(r.y), 1e-9f);
    const float rowsPerUnit = 48, columnsPerUnit = 64;
    if (t * r.z * rowsPerUnit > maxRow)
        t = maxRow / (r.z * rowsPerUnit);
    return {t * r.z * rowsPerUnit, t * r.x * columnsPerUnit};
}

std::vector<uint16_t> Maps_flatTunnel(int variant)
{
    static const Flat flats[2] = {{1.0f, 1.0f, 0.0f}, {0.7f, 1.6f, 0.12f}};
    return Build(FlatHit, &flats[variant & 1], 1.0f);
}
