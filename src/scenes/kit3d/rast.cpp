// Clipping, projection and scanline filling of textured triangles.
#include "scenes/kit3d/rast.h"

#include "scenes/kit3d/kmath.h"

#include <algorithm>
#include <cmath>

static constexpr float GUARD = 8.0f;       // pixels of clipping slack around the viewport
static constexpr float SNAP = 16.0f;       // sub-pixel steps per pixel
static constexpr float TEXEL_LIMIT = 1.0e7f;  // keeps texel coordinates in int range
static constexpr int MAX_POLY = 16;        // a triangle clipped by 5 planes has at most 8 corners

struct RastPoint {
    float x, y;        // pixels, snapped
    float iz, uz, vz;  // 1 / z, u / z, v / z: linear across the screen
};

void Rast_clearDepth(KitRaster *r) { std::fill(r->depth.begin(), r->depth.end(), 0.0f); }

RastView Rast_view(const KitRaster *r, float fovDegrees, float aspect)
{
    float width = (float)(r->x1 - r->x0 + 1), height = (float)(r->y1 - r->y0 + 1);
    float half = fovDegrees * 3.141592654f / 360.0f;
    float focal = width * 0.5f * Trig_cos(half) / Trig_sin(half);
    return {focal, focal * aspect, r->x0 + width * 0.5f, r->y0 + height * 0.5f};
}

// Signed distances to the five clipping planes, inside when not negative.
static float Rast_planeDistance(int plane, const RastVertex &v, const RastView &w, const KitRaster *r)
{
    switch (plane) {
    case 0: return v.z - RAST_NEAR;
    case 1: return w.focalX * v.x - (r->x0 - GUARD - w.centreX) * v.z;
    case 2: return (r->x1 + 1 + GUARD - w.centreX) * v.z - w.focalX * v.x;
    case 3: return (w.centreY - (r->y0 - GUARD)) * v.z - w.focalY * v.y;
    default: return w.focalY * v.y + (r->y1 + 1 + GUARD - w.centreY) * v.z;
    }
}

// The crossing point, always measured from the inside corner so that two
// triangles sharing the edge get the very same point.
static RastVertex Rast_crossing(const RastVertex &in, const RastVertex &out, float din, float dout)
{
    float t = din / (din - dout);
    return {in.x + (out.x - in.x) * t, in.y + (out.y - in.y) * t, in.z + (out.z - in.z) * t,
            in.u + (out.u - in.u) * t, in.v + (out.v - in.v) * t};
}

static int Rast_clip(RastVertex *poly, int n, int plane, const RastView &w, const KitRaster *r)
{
    RastVertex out[MAX_POLY];
    float d[MAX_POLY];
    for (int i = 0; i < n; i++)
        d[i] = Rast_planeDistance(plane, poly[i], w, r);
    int m = 0;
    for (int i = 0; i < n; i++) {
        int prev = i == 0 ? n - 1 : i - 1;
        bool inside = d[i] >= 0, prevInside = d[prev] >= 0;
        if (inside != prevInside)
            out[m++] = inside ? Rast_crossing(poly[i], poly[prev], d[i], d[prev])
                              : Rast_crossing(poly[prev], poly[i], d[prev], d[i]);
        if (inside)
            out[m++] = poly[i];
    }
    std::copy(out, out + m, poly);
    return m;
}

static float Rast_snap(float v) { return std::floor(v * SNAP + 0.5f) * (1.0f / SNAP); }

// x of the edge a-b at height y; a and b come in (y, x) order so both
// triangles of a shared edge compute it identically.
static float Rast_edgeX(const RastPoint &a, const RastPoint &b, float y)
{
    return a.x + (y - a.y) * ((b.x - a.x) / (b.y - a.y));
}

static bool Rast_above(const RastPoint &a, const RastPoint &b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

static void Rast_fill(KitRaster *r, uint8_t *buffer, RastPoint p0, RastPoint p1, RastPoint p2,
                      const uint8_t *texture, uint8_t flat)
{
    if (Rast_above(p1, p0))
        std::swap(p0, p1);
    if (Rast_above(p2, p1))
        std::swap(p1, p2);
    if (Rast_above(p1, p0))
        std::swap(p0, p1);
    float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area == 0)
        return;
    float ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p2.x - p0.x, by = p2.y - p0.y;
    float inv = 1.0f / area;
    auto gradX = [&](float a0, float a1, float a2) { return ((a1 - a0) * by - (a2 - a0) * ay) * inv; };
    auto gradY = [&](float a0, float a1, float a2) { return ((a2 - a0) * ax - (a1 - a0) * bx) * inv; };
    float dizx = gradX(p0.iz, p1.iz, p2.iz), dizy = gradY(p0.iz, p1.iz, p2.iz);
    float duzx = gradX(p0.uz, p1.uz, p2.uz), duzy = gradY(p0.uz, p1.uz, p2.uz);
    float dvzx = gradX(p0.vz, p1.vz, p2.vz), dvzy = gradY(p0.vz, p1.vz, p2.vz);

    int yStart = std::max((int)std::ceil(p0.y - 0.5f), r->y0);
    int yEnd = std::min((int)std::ceil(p2.y - 0.5f), r->y1 + 1);
    for (int y = yStart; y < yEnd; y++) {
        float yc = y + 0.5f;
        float xa = Rast_edgeX(p0, p2, yc);
        float xb = yc < p1.y ? Rast_edgeX(p0, p1, yc) : Rast_edgeX(p1, p2, yc);
        if (xa > xb)
            std::swap(xa, xb);
        int xs = std::max((int)std::ceil(xa - 0.5f), r->x0);
        int xe = std::min((int)std::ceil(xb - 0.5f), r->x1 + 1);
        if (xs >= xe)
            continue;
        float fx = xs + 0.5f - p0.x, fy = yc - p0.y;
        float iz = p0.iz + dizx * fx + dizy * fy;
        float uz = p0.uz + duzx * fx + duzy * fy;
        float vz = p0.vz + dvzx * fx + dvzy * fy;
        float *depth = &r->depth[(size_t)y * RAST_WIDTH];
        uint8_t *row = buffer + (size_t)y * r->pitch;
        for (int x = xs; x < xe; x++) {
            if (iz > depth[x]) {
                depth[x] = iz;
                if (texture) {
                    float z = 1.0f / iz;
                    float s = std::clamp(uz * z, -TEXEL_LIMIT, TEXEL_LIMIT);
                    float t = std::clamp(vz * z, -TEXEL_LIMIT, TEXEL_LIMIT);
                    int si = (int)s, ti = (int)t;
                    si -= s < (float)si;
                    ti -= t < (float)ti;
                    row[x] = texture[(ti & 255) << 8 | (si & 255)];
                } else {
                    row[x] = flat;
                }
            }
            iz += dizx;
            uz += duzx;
            vz += dvzx;
        }
    }
}

void Rast_drawTriangle(KitRaster *r, const RastView &view, uint8_t *buffer, const RastVertex tri[3],
                       const uint8_t *texture, uint8_t flat)
{
    for (int i = 0; i < 3; i++)
        if (!std::isfinite(tri[i].x) || !std::isfinite(tri[i].y) || !std::isfinite(tri[i].z))
            return;
    // Front faces turn counter-clockwise on the screen: det(v0, v1, v2) > 0.
    KitVec a = {tri[0].x, tri[0].y, tri[0].z}, b = {tri[1].x, tri[1].y, tri[1].z},
           c = {tri[2].x, tri[2].y, tri[2].z};
    if (!(Vec_dot(a, Vec_cross(b, c)) > 0))
        return;
    RastVertex poly[MAX_POLY] = {tri[0], tri[1], tri[2]};
    int n = 3;
    for (int plane = 0; plane < 5 && n >= 3; plane++)
        n = Rast_clip(poly, n, plane, view, r);
    if (n < 3)
        return;
    RastPoint pts[MAX_POLY];
    for (int i = 0; i < n; i++) {
        float iz = 1.0f / poly[i].z;
        pts[i] = {Rast_snap(view.centreX + view.focalX * poly[i].x * iz),
                  Rast_snap(view.centreY - view.focalY * poly[i].y * iz), iz, poly[i].u * iz,
                  poly[i].v * iz};
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y))
            return;
    }
    for (int i = 1; i + 1 < n; i++)
        Rast_fill(r, buffer, pts[0], pts[i], pts[i + 1], texture, flat);
}
