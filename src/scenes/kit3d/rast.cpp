// Clipping, projection and scanline filling of textured triangles.
#include "scenes/kit3d/rast.h"

#include "scenes/kit3d/kmath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static constexpr float GUARD = 8.0f;       // pixels of clipping slack around the viewport
static constexpr float SNAP = 16.0f;       // sub-pixel steps per pixel
static constexpr int MAX_POLY = 16;        // a triangle clipped by 5 planes has at most 8 corners

// Per-pixel steps along a row.
struct RastGradients {
    float dizx, duzx, dvzx;
};

// Floor division with its remainder (0 .. b - 1) from one integer division.
static void Rast_floorDiv(int32_t a, int32_t b, int32_t *quotient, int32_t *remainder)  // b > 0
{
    int32_t q = a / b, m = a % b;
    *quotient = m < 0 ? q - 1 : q;
    *remainder = m < 0 ? m + b : m;
}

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

static bool Rast_above(const RastPoint &a, const RastPoint &b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// The first row or column whose centres lie at or past c16 (1/16 pixels).
static int Rast_firstCentre(int c16) { return (c16 - 8 + 15) >> 4; }

// The columns where the rows' spans start along the edge a-b (a above b):
// the first pixel whose centre lies at or right of the edge, exactly, in
// integers of 1/16 pixel. Both triangles of a shared edge see the same
// columns, so the left one's span ends where the right one's begins.
// Corners lie within the guard band (a few thousand 1/16 pixels), so every
// figure, the products of Rast_edgeAt included, fits in 32 bits.
struct RastEdge {
    int32_t column;     // first pixel at or right of the edge on the current row
    int32_t remainder;  // 0 .. denominator - 1
    int32_t denominator;
    int32_t stepColumn, stepRemainder;  // per row
};

static RastEdge Rast_edgeAt(int ax, int ay, int bx, int by, int y)
{
    // Centre 16x + 8 >= ax + (16y + 8 - ay) * dx / dy, so the column is
    // ceil((ax dy + (16y + 8 - ay) dx - 8 dy) / 16 dy).
    int32_t dx = bx - ax, dy = by - ay;
    RastEdge e;
    e.denominator = 16 * dy;
    Rast_floorDiv(ax * dy + (16 * y + 8 - ay) * dx - 8 * dy + e.denominator - 1, e.denominator, &e.column,
                  &e.remainder);
    Rast_floorDiv(16 * dx, e.denominator, &e.stepColumn, &e.stepRemainder);
    return e;
}

static void Rast_edgeStep(RastEdge *e)
{
    e->remainder += e->stepRemainder;
    int32_t carry = e->remainder >= e->denominator;
    e->remainder -= carry ? e->denominator : 0;
    e->column += e->stepColumn + carry;
}

// Texel coordinates are moved up by 128 turns of the texture before they are
// truncated, the quickest conversion, so that truncation takes the floor of
// any coordinate down to -32768 texels; the sum keeps 1/256 texel up to
// +32768. A sum outside the int range (or NaN) gives INT32_MIN, texel 0, as
// the vector conversion below does.
static constexpr float TEXEL_BIAS = 32768.0f;

static uint32_t Rast_texelFloor(float texel)
{
    float t = texel + TEXEL_BIAS;
    return t >= -2147483648.0f && t < 2147483648.0f ? (uint32_t)(int32_t)t : 0x80000000u;
}

#if defined(__SSE2__)
// Lanes of the first 0-4 pixels of a group.
alignas(16) static const uint32_t leadingLanes[5][4] = {
    {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u},
};
// Bytes of a 32-bit word kept by each 4-bit mask of passing pixels.
static const uint32_t passBytes[16] = {
    0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
    0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
};
#endif

#if defined(__SSE2__)
// The texels at four indices below 65536, as four bytes of a word.
static uint32_t Rast_texels4(__m128i index, const uint8_t *texels)
{
    return texels[_mm_extract_epi16(index, 0)] | texels[_mm_extract_epi16(index, 2)] << 8 |
           texels[_mm_extract_epi16(index, 4)] << 16 | (uint32_t)texels[_mm_extract_epi16(index, 6)] << 24;
}

// Writes the bytes of quad whose bit is set in passing (4 bits) over four pixels.
static void Rast_store4(uint8_t *pixels, uint32_t quad, int passing)
{
    uint32_t old;
    std::memcpy(&old, pixels, 4);
    old ^= (old ^ quad) & passBytes[passing];
    std::memcpy(pixels, &old, 4);
}

// Four pixels whose lanes in pass (passing, its 4-bit mask) are nearer
// than the depths d already there: their depths, and the texels of their
// own perspective divides of u / z and v / z.
static void Rast_shade4(float *depth, uint8_t *pixels, __m128 d, __m128 pass, int passing, __m128 iz, __m128 uz,
                        __m128 vz, const uint8_t *texels, uint32_t mask)
{
    const __m128 bias = _mm_set1_ps(TEXEL_BIAS);
    // Depths are never below 0, so the lanes that fail keep theirs.
    _mm_storeu_ps(depth, _mm_max_ps(d, _mm_and_ps(pass, iz)));
    __m128 z = _mm_div_ps(_mm_set1_ps(1.0f), iz);
    __m128i su = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(uz, z), bias));
    __m128i tv = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(vz, z), bias));
    __m128i index = _mm_and_si128(_mm_or_si128(_mm_slli_epi32(tv, 8), _mm_and_si128(su, _mm_set1_epi32(0xFF))),
                                  _mm_set1_epi32((int)mask));
    Rast_store4(pixels, Rast_texels4(index, texels), passing);
}
#endif

// One pixel alone: the depth test, and the texel of u / z and v / z
// divided out exactly where it passes.
static void Rast_pixel(float *depth, uint8_t *pixel, float iz, float uz, float vz, const uint8_t *texels,
                       uint32_t mask)
{
    float z = 1.0f / iz;
    uint32_t index = ((Rast_texelFloor(vz * z) & 0xFF) << 8 | (Rast_texelFloor(uz * z) & 0xFF)) & mask;
    bool pass = iz > *depth;
    *depth = pass ? iz : *depth;
    *pixel = pass ? texels[index] : *pixel;
}

// One row's pixels xs .. xe - 1: the depth test, and where it passes the
// texel of the pixel's own perspective divide. Four pixels at a time, a last
// short group included, its pixels past xe read and written back unchanged,
// as long as the group stays before limit (the row's end); a group hidden
// whole by the depth buffer costs no divide and no texel. 1 / z steps by
// whole groups from a start taken afresh every 16 pixels, so that the depth
// of a pixel depends on its row's start and its place alone.
static void Rast_row(float *depth, uint8_t *row, int xs, int xe, int limit, float iz, float uz, float vz,
                     const RastGradients &g, const uint8_t *texels, uint32_t mask)
{
    int k = xs;
#if defined(__SSE2__)
    const __m128 ramp = _mm_setr_ps(0, g.dizx, 2 * g.dizx, 3 * g.dizx), step = _mm_set1_ps(4 * g.dizx), four = _mm_set1_ps(4);
    const __m128 uzs = _mm_set1_ps(uz), vzs = _mm_set1_ps(vz), duzx = _mm_set1_ps(g.duzx), dvzx = _mm_set1_ps(g.dvzx);
    __m128 izs = _mm_set1_ps(iz), offsets = _mm_setr_ps(0, 1, 2, 3);
    int groupsEnd = std::min(xe, limit - 3);  // k < xe and k + 4 <= limit
    for (int group = 0; k < groupsEnd; k += 4, group++) {
        if (group % 4 == 0)
            izs = _mm_add_ps(_mm_shuffle_ps(izs, izs, 0), ramp);
        __m128 lanes = _mm_load_ps((const float *)leadingLanes[std::min(xe - k, 4)]);
        __m128 d = _mm_loadu_ps(depth + k);
        __m128 pass = _mm_and_ps(_mm_cmpgt_ps(izs, d), lanes);
        int passing = _mm_movemask_ps(pass);
        if (passing)
            Rast_shade4(depth + k, row + k, d, pass, passing, izs, _mm_add_ps(uzs, _mm_mul_ps(duzx, offsets)),
                        _mm_add_ps(vzs, _mm_mul_ps(dvzx, offsets)), texels, mask);
        izs = _mm_add_ps(izs, step);
        offsets = _mm_add_ps(offsets, four);
    }
    iz = _mm_cvtss_f32(izs);
#else
    const float izRamp[4] = {0, g.dizx, 2 * g.dizx, 3 * g.dizx};
    float izs[4] = {iz, iz, iz, iz};
    for (int group = 0; k < xe && k + 4 <= limit; k += 4, group++) {
        if (group % 4 == 0)
            for (int j = 3; j >= 0; j--)
                izs[j] = izs[0] + izRamp[j];
        for (int j = 0; j < std::min(xe - k, 4); j++) {
            float offset = (float)(k + j - xs);
            Rast_pixel(depth + k + j, row + k + j, izs[j], uz + g.duzx * offset, vz + g.dvzx * offset, texels, mask);
        }
        for (int j = 0; j < 4; j++)
            izs[j] += 4 * g.dizx;
    }
    iz = izs[0];
#endif
    // The last pixels before limit, one at a time.
    for (; k < xe; k++) {
        float offset = (float)(k - xs);
        Rast_pixel(depth + k, row + k, iz, uz + g.duzx * offset, vz + g.dvzx * offset, texels, mask);
        iz += g.dizx;
    }
}

// Triangles whose columns fit in this many groups of four are filled over
// their bounding box, each pixel tested against the three edges at once;
// wider ones row by row between their edges. Most triangles of a detailed
// mesh are a few pixels across, and for them the box costs less than
// following the edges.
static constexpr int BOX_GROUPS = 4;

// An edge's integer function, positive inside the triangle, at a pixel
// centre: exact in 1/16 pixels like the edges of the rows, so both fills
// draw the same pixels. bias is -1 where a centre on the edge is not drawn
// (the right and bottom edges).
struct RastEdgeFunction {
    int32_t at;            // value, plus bias, at the first pixel of the box
    int32_t stepX, stepY;  // per column, per row
};

static RastEdgeFunction Rast_edgeFunction(int ax, int ay, int bx, int by, int sign, int column, int y)
{
    int32_t a = -sign * (by - ay), b = sign * (bx - ax);
    int32_t bias = a > 0 || (a == 0 && b > 0) ? 0 : -1;
    return {sign * ((bx - ax) * (16 * y + 8 - ay) - (by - ay) * (16 * column + 8 - ax)) + bias, 16 * a, 16 * b};
}

// 1 / z, u / z and v / z at the centre of one pixel, and their steps.
struct RastPlanes {
    int column, row;
    float iz, uz, vz;
    RastGradients g;         // per column
    float dizy, duzy, dvzy;  // per row
};

// Fills rows from .. to - 1 over groups of four columns from column on,
// which all lie in the view: each pixel inside all three edges and nearer
// than the depth buffer gets its texel.
static void Rast_fillBox(KitRaster *r, uint8_t *buffer, const RastEdgeFunction e[3], int column, int groups,
                         int from, int to, const RastPlanes &p, const uint8_t *texels, uint32_t mask)
{
    float *depthRows = r->depth.data();
    const size_t pitch = (size_t)r->pitch;
#if defined(__SSE2__)
    __m128i rowE[3], groupStep[3], rowStep[3];
    for (int i = 0; i < 3; i++) {
        rowE[i] = _mm_setr_epi32(e[i].at, e[i].at + e[i].stepX, e[i].at + 2 * e[i].stepX, e[i].at + 3 * e[i].stepX);
        groupStep[i] = _mm_set1_epi32(4 * e[i].stepX);
        rowStep[i] = _mm_set1_epi32(e[i].stepY);
    }
    const __m128 offsets = _mm_setr_ps(0, 1, 2, 3);
    const __m128 dizx4 = _mm_set1_ps(4 * p.g.dizx), duzx4 = _mm_set1_ps(4 * p.g.duzx), dvzx4 = _mm_set1_ps(4 * p.g.dvzx);
    const __m128 dizy = _mm_set1_ps(p.dizy), duzy = _mm_set1_ps(p.duzy), dvzy = _mm_set1_ps(p.dvzy);
    __m128 rowIz = _mm_add_ps(_mm_set1_ps(p.iz), _mm_mul_ps(offsets, _mm_set1_ps(p.g.dizx)));
    __m128 rowUz = _mm_add_ps(_mm_set1_ps(p.uz), _mm_mul_ps(offsets, _mm_set1_ps(p.g.duzx)));
    __m128 rowVz = _mm_add_ps(_mm_set1_ps(p.vz), _mm_mul_ps(offsets, _mm_set1_ps(p.g.dvzx)));
    for (int y = from; y < to; y++) {
        float *depth = depthRows + (size_t)y * RAST_WIDTH + column;
        uint8_t *row = buffer + (size_t)y * pitch + column;
        __m128i e0 = rowE[0], e1 = rowE[1], e2 = rowE[2];
        __m128 iz = rowIz, uz = rowUz, vz = rowVz;
        for (int group = 0; group < groups; group++) {
            // A lane outside any edge has its sign bit set.
            __m128 outside = _mm_castsi128_ps(_mm_srai_epi32(_mm_or_si128(_mm_or_si128(e0, e1), e2), 31));
            __m128 d = _mm_loadu_ps(depth + 4 * group);
            __m128 pass = _mm_andnot_ps(outside, _mm_cmpgt_ps(iz, d));
            int passing = _mm_movemask_ps(pass);
            if (passing)
                Rast_shade4(depth + 4 * group, row + 4 * group, d, pass, passing, iz, uz, vz, texels, mask);
            e0 = _mm_add_epi32(e0, groupStep[0]);
            e1 = _mm_add_epi32(e1, groupStep[1]);
            e2 = _mm_add_epi32(e2, groupStep[2]);
            iz = _mm_add_ps(iz, dizx4);
            uz = _mm_add_ps(uz, duzx4);
            vz = _mm_add_ps(vz, dvzx4);
        }
        for (int i = 0; i < 3; i++)
            rowE[i] = _mm_add_epi32(rowE[i], rowStep[i]);
        rowIz = _mm_add_ps(rowIz, dizy);
        rowUz = _mm_add_ps(rowUz, duzy);
        rowVz = _mm_add_ps(rowVz, dvzy);
    }
#else
    for (int y = from; y < to; y++) {
        float *depth = depthRows + (size_t)y * RAST_WIDTH;
        uint8_t *row = buffer + (size_t)y * pitch;
        int dy = y - from;
        for (int k = 0; k < 4 * groups; k++) {
            bool inside = true;
            for (int i = 0; i < 3; i++)
                inside = inside && e[i].at + e[i].stepX * k + e[i].stepY * dy >= 0;
            if (inside)
                Rast_pixel(depth + column + k, row + column + k, p.iz + p.g.dizx * k + p.dizy * dy,
                           p.uz + p.g.duzx * k + p.duzy * dy, p.vz + p.g.dvzx * k + p.dvzy * dy, texels, mask);
        }
    }
#endif
}

// Swaps two corners by their addresses, which the compiler can select
// without a branch: which corner lies above is anyone's guess.
static void Rast_order(const RastPoint **upper, const RastPoint **lower)
{
    bool swap = Rast_above(**lower, **upper);
    const RastPoint *a = *upper, *b = *lower;
    *upper = swap ? b : a;
    *lower = swap ? a : b;
}

// Fills rows yStart .. yEnd - 1 between the triangle's edges, followed
// row by row down from its top corner.
static void Rast_fillSpans(KitRaster *r, uint8_t *buffer, const RastPoint &c0, const RastPoint &c1, const RastPoint &c2,
                           const RastPlanes &planes, int yStart, int yEnd, const uint8_t *texels, uint32_t mask)
{
    const RastPoint *q0 = &c0, *q1 = &c1, *q2 = &c2;
    Rast_order(&q0, &q1);
    Rast_order(&q1, &q2);
    Rast_order(&q0, &q1);
    const RastPoint &p0 = *q0, &p1 = *q1, &p2 = *q2;
    int x0 = (int)(p0.x * SNAP), y0 = (int)(p0.y * SNAP), x1 = (int)(p1.x * SNAP), y1 = (int)(p1.y * SNAP),
        x2 = (int)(p2.x * SNAP), y2 = (int)(p2.y * SNAP);
    int64_t cross = (int64_t)(x2 - x0) * (y1 - y0) - (int64_t)(x1 - x0) * (y2 - y0);
    int yMid = std::clamp(Rast_firstCentre(y1), yStart, yEnd);
    // The long edge 0-2 lies on the left when corner 1 is right of it. The
    // short edges of both halves are set up at once, their divisions side by
    // side; a half without rows has none (its edge may be level).
    bool longLeft = cross < 0;
    RastEdge longEdge = Rast_edgeAt(x0, y0, x2, y2, yStart);
    RastEdge shortEdges[2] = {yStart < yMid ? Rast_edgeAt(x0, y0, x1, y1, yStart) : longEdge,
                              yMid < yEnd ? Rast_edgeAt(x1, y1, x2, y2, yMid) : longEdge};
    // Bounds and buffers in locals: the byte stores of a row may alias anything.
    const int viewLeft = r->x0, viewEnd = r->x1 + 1;
    const size_t pitch = (size_t)r->pitch;
    float *depthRows = r->depth.data();
    const RastGradients &g = planes.g;
    for (int half = 0; half < 2; half++) {
        int from = half == 0 ? yStart : yMid, to = half == 0 ? yMid : yEnd;
        if (from >= to)
            continue;
        const RastEdge &shortEdge = shortEdges[half];
        // Copies, not references chosen per row, so that they stay in registers.
        RastEdge left = longLeft ? longEdge : shortEdge, right = longLeft ? shortEdge : longEdge;
        for (int y = from; y < to; y++) {
            int xs = std::max(left.column, viewLeft), xe = std::min(right.column, viewEnd);
            if (xs < xe) {
                float fx = (float)(xs - planes.column), fy = (float)(y - planes.row);
                float *depth = depthRows + (size_t)y * RAST_WIDTH;
                uint8_t *row = buffer + (size_t)y * pitch;
                Rast_row(depth, row, xs, xe, viewEnd, planes.iz + g.dizx * fx + planes.dizy * fy,
                         planes.uz + g.duzx * fx + planes.duzy * fy, planes.vz + g.dvzx * fx + planes.dvzy * fy, g,
                         texels, mask);
            }
            Rast_edgeStep(&left);
            Rast_edgeStep(&right);
        }
        longEdge = longLeft ? left : right;
    }
}

static void Rast_fill(KitRaster *r, uint8_t *buffer, const RastPoint &c0, const RastPoint &c1, const RastPoint &c2,
                      const uint8_t *texture, uint8_t flat)
{
    // Snapped corners in whole 1/16 pixels.
    int x0 = (int)(c0.x * SNAP), y0 = (int)(c0.y * SNAP), x1 = (int)(c1.x * SNAP), y1 = (int)(c1.y * SNAP),
        x2 = (int)(c2.x * SNAP), y2 = (int)(c2.y * SNAP);
    int64_t cross = (int64_t)(x2 - x0) * (y1 - y0) - (int64_t)(x1 - x0) * (y2 - y0);
    if (cross == 0)
        return;
    // Rows and columns whose centres lie within the corners' span, in the view.
    const int viewLeft = r->x0, viewEnd = r->x1 + 1;
    int yStart = std::max(Rast_firstCentre(std::min({y0, y1, y2})), r->y0);
    int yEnd = std::min(Rast_firstCentre(std::max({y0, y1, y2})), r->y1 + 1);
    int columnStart = std::max(Rast_firstCentre(std::min({x0, x1, x2})), viewLeft);
    int columnEnd = std::min(((std::max({x0, x1, x2}) - 8) >> 4) + 1, viewEnd);
    if (yStart >= yEnd || columnStart >= columnEnd)
        return;
    int groups = (columnEnd - columnStart + 3) / 4;
    bool box = groups <= BOX_GROUPS && 4 * groups <= viewEnd - viewLeft;
    // Groups that would pass the view's right end start further left: the
    // columns they gain lie outside the triangle.
    int column = box ? std::min(columnStart, viewEnd - 4 * groups) : columnStart;

    // 1 / z, u / z and v / z are planes over the screen: their values at the
    // centre of the first pixel of the box, and their steps.
    float ax = c1.x - c0.x, ay = c1.y - c0.y, bx = c2.x - c0.x, by = c2.y - c0.y;
    float inv = 1.0f / (ax * by - bx * ay);
    auto gradX = [&](float a0, float a1, float a2) { return ((a1 - a0) * by - (a2 - a0) * ay) * inv; };
    auto gradY = [&](float a0, float a1, float a2) { return ((a2 - a0) * ax - (a1 - a0) * bx) * inv; };
    RastPlanes planes;
    planes.g = {gradX(c0.iz, c1.iz, c2.iz), gradX(c0.uz, c1.uz, c2.uz), gradX(c0.vz, c1.vz, c2.vz)};
    planes.dizy = gradY(c0.iz, c1.iz, c2.iz);
    planes.duzy = gradY(c0.uz, c1.uz, c2.uz);
    planes.dvzy = gradY(c0.vz, c1.vz, c2.vz);
    planes.column = column;
    planes.row = yStart;
    float fx = column + 0.5f - c0.x, fy = yStart + 0.5f - c0.y;
    planes.iz = c0.iz + planes.g.dizx * fx + planes.dizy * fy;
    planes.uz = c0.uz + planes.g.duzx * fx + planes.duzy * fy;
    planes.vz = c0.vz + planes.g.dvzx * fx + planes.dvzy * fy;
    // A flat fill reads its one colour through a mask of 0.
    const uint8_t *texels = texture ? texture : &flat;
    uint32_t mask = texture ? 0xFFFF : 0;
    if (!box) {
        Rast_fillSpans(r, buffer, c0, c1, c2, planes, yStart, yEnd, texels, mask);
        return;
    }
    int sign = cross < 0 ? 1 : -1;
    RastEdgeFunction e[3] = {Rast_edgeFunction(x0, y0, x1, y1, sign, column, yStart),
                             Rast_edgeFunction(x1, y1, x2, y2, sign, column, yStart),
                             Rast_edgeFunction(x2, y2, x0, y0, sign, column, yStart)};
    Rast_fillBox(r, buffer, e, column, groups, yStart, yEnd, planes, texels, mask);
}

static RastPoint Rast_project(const KitRaster *r, const RastView &view, const RastVertex &v)
{
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return {0, 0, 0, 0, 0, RAST_UNUSABLE};
    unsigned outside = 0;
    for (int plane = 0; plane < 5; plane++)
        outside |= (unsigned)(Rast_planeDistance(plane, v, view, r) < 0) << plane;
    float iz = 1.0f / v.z;
    RastPoint p = {Rast_snap(view.centreX + view.focalX * v.x * iz), Rast_snap(view.centreY - view.focalY * v.y * iz),
                   iz, v.u * iz, v.v * iz, outside};
    // Only a vertex inside every plane is drawn from its projection.
    if (!outside && (!std::isfinite(p.x) || !std::isfinite(p.y)))
        p.outside = RAST_UNUSABLE;
    return p;
}

#if defined(__SSE2__)
// Floors of numbers whose magnitude is below 2^31.
static __m128 Rast_floor4(__m128 t)
{
    __m128 f = _mm_cvtepi32_ps(_mm_cvttps_epi32(t));
    return _mm_sub_ps(f, _mm_and_ps(_mm_cmpgt_ps(f, t), _mm_set1_ps(1.0f)));
}

// Rast_project of four vertices at once, lane by lane the same operations.
// Only the projection of a vertex outside some plane may come out
// otherwise, and nothing reads it. Returns the outside bits all four share.
static unsigned Rast_projectFour(const KitRaster *r, const RastView &w, const RastVertex *v, RastPoint *p)
{
    const __m128 zero = _mm_setzero_ps(), snap = _mm_set1_ps(SNAP), half = _mm_set1_ps(0.5f),
                 unsnap = _mm_set1_ps(1.0f / SNAP);
    __m128 x = _mm_setr_ps(v[0].x, v[1].x, v[2].x, v[3].x), y = _mm_setr_ps(v[0].y, v[1].y, v[2].y, v[3].y),
           z = _mm_setr_ps(v[0].z, v[1].z, v[2].z, v[3].z), u = _mm_setr_ps(v[0].u, v[1].u, v[2].u, v[3].u),
           t = _mm_setr_ps(v[0].v, v[1].v, v[2].v, v[3].v);
    // x - x is 0 exactly for finite x.
    __m128 finite = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(x, x), zero), _mm_cmpeq_ps(_mm_sub_ps(y, y), zero)),
                               _mm_cmpeq_ps(_mm_sub_ps(z, z), zero));
    __m128 fx = _mm_mul_ps(_mm_set1_ps(w.focalX), x), fy = _mm_mul_ps(_mm_set1_ps(w.focalY), y);
    // The planes of Rast_planeDistance.
    __m128 d[5] = {_mm_sub_ps(z, _mm_set1_ps(RAST_NEAR)),
                   _mm_sub_ps(fx, _mm_mul_ps(_mm_set1_ps(r->x0 - GUARD - w.centreX), z)),
                   _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(r->x1 + 1 + GUARD - w.centreX), z), fx),
                   _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(w.centreY - (r->y0 - GUARD)), z), fy),
                   _mm_add_ps(fy, _mm_mul_ps(_mm_set1_ps(r->y1 + 1 + GUARD - w.centreY), z))};
    __m128i outside = _mm_setzero_si128();
    for (int plane = 0; plane < 5; plane++)
        outside = _mm_or_si128(outside, _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(d[plane], zero)),
                                                      _mm_set1_epi32(1 << plane)));
    __m128 iz = _mm_div_ps(_mm_set1_ps(1.0f), z);
    __m128 px = _mm_add_ps(_mm_set1_ps(w.centreX), _mm_mul_ps(fx, iz));
    __m128 py = _mm_sub_ps(_mm_set1_ps(w.centreY), _mm_mul_ps(fy, iz));
    px = _mm_mul_ps(Rast_floor4(_mm_add_ps(_mm_mul_ps(px, snap), half)), unsnap);
    py = _mm_mul_ps(Rast_floor4(_mm_add_ps(_mm_mul_ps(py, snap), half)), unsnap);
    __m128 projected = _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(px, px), zero), _mm_cmpeq_ps(_mm_sub_ps(py, py), zero));
    __m128i inside = _mm_cmpeq_epi32(outside, _mm_setzero_si128());
    __m128i unusable = _mm_or_si128(_mm_castps_si128(_mm_cmpeq_ps(finite, zero)),
                                    _mm_andnot_si128(_mm_castps_si128(projected), inside));
    outside = _mm_or_si128(_mm_andnot_si128(unusable, outside),
                           _mm_and_si128(unusable, _mm_set1_epi32((int)RAST_UNUSABLE)));
    __m128 a = _mm_and_ps(px, finite), b = _mm_and_ps(py, finite), c = _mm_and_ps(iz, finite),
           e = _mm_and_ps(_mm_mul_ps(u, iz), finite);
    _MM_TRANSPOSE4_PS(a, b, c, e);
    _mm_storeu_ps(&p[0].x, a);
    _mm_storeu_ps(&p[1].x, b);
    _mm_storeu_ps(&p[2].x, c);
    _mm_storeu_ps(&p[3].x, e);
    alignas(16) float vz[4];
    alignas(16) uint32_t bits[4];
    _mm_store_ps(vz, _mm_and_ps(_mm_mul_ps(t, iz), finite));
    _mm_store_si128((__m128i *)bits, outside);
    for (int j = 0; j < 4; j++) {
        p[j].vz = vz[j];
        p[j].outside = bits[j];
    }
    return bits[0] & bits[1] & bits[2] & bits[3];
}
#endif

unsigned Rast_projectAll(const KitRaster *r, const RastView &view, const RastVertex *vertices, RastPoint *points,
                         size_t count)
{
    unsigned shared = ~0u;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        shared &= Rast_projectFour(r, view, vertices + i, points + i);
#endif
    for (; i < count; i++) {
        points[i] = Rast_project(r, view, vertices[i]);
        shared &= points[i].outside;
    }
    return shared;
}

static void Rast_clipAndFill(KitRaster *r, const RastView &view, uint8_t *buffer, const RastVertex *corners[3],
                             const uint8_t *texture, uint8_t flat)
{
    RastVertex poly[MAX_POLY] = {*corners[0], *corners[1], *corners[2]};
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
                  poly[i].v * iz, 0};
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y))
            return;
    }
    for (int i = 1; i + 1 < n; i++)
        Rast_fill(r, buffer, pts[0], pts[i], pts[i + 1], texture, flat);
}

void Rast_drawProjected(KitRaster *r, const RastView &view, uint8_t *buffer, const RastVertex *corners[3],
                        const RastPoint *points[3], const uint8_t *texture, uint8_t flat)
{
    unsigned any = points[0]->outside | points[1]->outside | points[2]->outside;
    if (any & RAST_UNUSABLE)
        return;
    if (points[0]->outside & points[1]->outside & points[2]->outside)
        return;  // all beyond one plane: clipping would leave nothing
    // A triangle wholly inside is culled by its snapped corners on the
    // screen, where projection keeps the order of the corners.
    if (!any) {
        // Snapped coordinates are whole 1/16 pixels: the differences are
        // exact, and so are their products in double.
        const RastPoint &p0 = *points[0], &p1 = *points[1], &p2 = *points[2];
        if ((double)(p2.x - p0.x) * (p1.y - p0.y) > (double)(p1.x - p0.x) * (p2.y - p0.y))
            Rast_fill(r, buffer, p0, p1, p2, texture, flat);
        return;
    }
    // Front faces turn counter-clockwise as seen: det(v0, v1, v2) > 0.
    const RastVertex &a = *corners[0], &b = *corners[1], &c = *corners[2];
    if (Vec_dot({a.x, a.y, a.z}, Vec_cross({b.x, b.y, b.z}, {c.x, c.y, c.z})) > 0)
        Rast_clipAndFill(r, view, buffer, corners, texture, flat);
}

void Rast_drawTriangle(KitRaster *r, const RastView &view, uint8_t *buffer, const RastVertex tri[3],
                       const uint8_t *texture, uint8_t flat)
{
    RastPoint p[3] = {Rast_project(r, view, tri[0]), Rast_project(r, view, tri[1]), Rast_project(r, view, tri[2])};
    const RastPoint *points[3] = {&p[0], &p[1], &p[2]};
    const RastVertex *corners[3] = {&tri[0], &tri[1], &tri[2]};
    Rast_drawProjected(r, view, buffer, corners, points, texture, flat);
}
