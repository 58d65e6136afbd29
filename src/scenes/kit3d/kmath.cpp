// Matrix, quaternion and table trigonometry helpers.
#include "scenes/kit3d/kmath.h"

#include <cmath>

// One table step is 2π / 4096 radians.
static constexpr int TRIG_SIZE = 4096;  // table steps per turn
static constexpr double TWO_PI = 6.283185307179586;
// The extra entry lets index i + 1 be read when i is 4095.
static float sineTable[TRIG_SIZE + 1];  // sin of i turns / TRIG_SIZE, one extra for interpolation
static bool trigReady;

void Trig_init()
{
    if (trigReady)
        return;
    for (int i = 0; i <= TRIG_SIZE; i++)
        sineTable[i] = (float)std::sin(TWO_PI * i / TRIG_SIZE);
    trigReady = true;
}

float Trig_sin(float radians)
{
    if (!trigReady)
        Trig_init();
    if (!std::isfinite(radians))
        return 0.0f;  // overflowed input: any bounded value keeps the table index in range
    // The angle is reduced to a fraction of a turn in [0, 1) and then linearly interpolated
    // between two table entries. Example: π/2 gives turns 0.25 and pos 1024, which is exactly the
    // table entry 1.
    double turns = radians / TWO_PI;
    turns -= std::floor(turns);
    double pos = turns * TRIG_SIZE;
    int i = (int)pos;
    // Keeps the index below 4096 when rounding leaves turns at 1.0.
    if (i >= TRIG_SIZE)
        i = TRIG_SIZE - 1;
    float f = (float)(pos - i);
    return sineTable[i] + (sineTable[i + 1] - sineTable[i]) * f;
}

// Cosine is the sine shifted a quarter turn ahead.
float Trig_cos(float radians) { return Trig_sin(radians + (float)(TWO_PI / 4)); }

// A polynomial first guess refined by Newton steps on the table's cosine.
float Trig_acos(float x)
{
    if (!(x < 1.0f))
        return 0.0f;  // also for NaN
    if (x <= -1.0f)
        return (float)(TWO_PI / 2);
    float ax = std::fabs(x);
    // A polynomial first guess that is mirrored for negative x.
    float r = std::sqrt(1.0f - ax) * (1.5707288f + ax * (-0.2121144f + ax * (0.0742610f - 0.0187293f * ax)));
    if (x < 0)
        r = (float)(TWO_PI / 2) - r;
    for (int i = 0; i < 2; i++) {
        float s = Trig_sin(r);
        if (s < 1e-4f)
            break;
        // A Newton step on cos r - x = 0, whose derivative is -sin r. The loop stops early when
        // sin r is near zero, that is when r is near 0 or π.
        r += (Trig_cos(r) - x) / s;
    }
    return r;
}

KitVec Vec_normalize(KitVec a)
{
    float l = std::sqrt(Vec_dot(a, a));
    // A zero-length vector is returned unchanged.
    return l > 0 ? Vec_scale(a, 1.0f / l) : a;
}

Mat34 Mat_identity()
{
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

// Composes two affine maps, with an implicit bottom row of 0 0 0 1: the result applies b first,
// then a, so a's translation is added last.
Mat34 Mat_mul(const Mat34 &a, const Mat34 &b)
{
    Mat34 r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            float s = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            r.m[i][j] = j == 3 ? s + a.m[i][3] : s;
        }
    }
    return r;
}

// Inverts the 3 x 3 part from cofactors in double precision; the new translation is minus that
// inverse times the old one. Returns false and leaves out untouched when the determinant is
// non-finite or its magnitude is below 1e-12.
bool Mat_invert(const Mat34 &a, Mat34 *out)
{
    const float(*m)[4] = a.m;
    double c00 = (double)m[1][1] * m[2][2] - (double)m[1][2] * m[2][1];
    double c01 = (double)m[1][2] * m[2][0] - (double)m[1][0] * m[2][2];
    double c02 = (double)m[1][0] * m[2][1] - (double)m[1][1] * m[2][0];
    double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    double d = 1.0 / det;
    double inv[3][3] = {
        {c00 * d, ((double)m[0][2] * m[2][1] - (double)m[0][1] * m[2][2]) * d,
         ((double)m[0][1] * m[1][2] - (double)m[0][2] * m[1][1]) * d},
        {c01 * d, ((double)m[0][0] * m[2][2] - (double)m[0][2] * m[2][0]) * d,
         ((double)m[0][2] * m[1][0] - (double)m[0][0] * m[1][2]) * d},
        {c02 * d, ((double)m[0][1] * m[2][0] - (double)m[0][0] * m[2][1]) * d,
         ((double)m[0][0] * m[1][1] - (double)m[0][1] * m[1][0]) * d}};
    for (int i = 0; i < 3; i++) {
        double t = 0;
        for (int j = 0; j < 3; j++) {
            out->m[i][j] = (float)inv[i][j];
            t -= inv[i][j] * m[j][3];
        }
        out->m[i][3] = (float)t;
    }
    return true;
}

Mat34 Mat_translation(KitVec t)
{
    Mat34 r = Mat_identity();
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Mat34 Mat_fromQuat(Quat q)
{
    float l = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length makes a quaternion of any length give a pure rotation. A
    // near-zero quaternion makes s 0 and yields the identity matrix.
    float s = l > 1e-12f ? 2.0f / l : 0.0f;
    float xs = q.x * s, ys = q.y * s, zs = q.z * s;
    float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
    return {{{1 - (yy + zz), xy - wz, xz + wy, 0},
             {xy + wz, 1 - (xx + zz), yz - wx, 0},
             {xz - wy, yz + wx, 1 - (xx + yy), 0}}};
}

Quat Quat_identity() { return {0, 0, 0, 1}; }

// Hamilton product: Mat_fromQuat of the result turns by b first, then a.
Quat Quat_mul(Quat a, Quat b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Quat_conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

Quat Quat_fromAxisAngle(KitVec axis, float radians)
{
    KitVec n = Vec_normalize(axis);
    if (Vec_dot(n, n) == 0)
        return Quat_identity();
    // Uses std::sin and std::cos, not the table.
    double s = std::sin(radians * 0.5), c = std::cos(radians * 0.5);
    return {(float)(n.x * s), (float)(n.y * s), (float)(n.z * s), (float)c};
}

Quat Quat_log(Quat q)
{
    double l = std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z);
    if (l < 1e-9)
        return {0, 0, 0, 0};
    // Returns the axis scaled by atan2(|v|, w), which is half the rotation angle for a unit
    // quaternion; w becomes 0.
    double a = std::atan2(l, (double)q.w) / l;
    return {(float)(q.x * a), (float)(q.y * a), (float)(q.z * a), 0};
}

Quat Quat_exp(Quat q)
{
    double a = std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z);
    if (a < 1e-9)
        return Quat_identity();
    // Maps a vector quaternion back to a rotation; the input's w is ignored.
    double s = std::sin(a) / a;
    return {(float)(q.x * s), (float)(q.y * s), (float)(q.z * s), (float)std::cos(a)};
}

float Quat_dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Quat_slerp(Quat a, Quat b, float u)
{
    float c = Quat_dot(a, b);
    float ka, kb;
    float angle = Trig_acos(c);
    float sine = Trig_sin(angle);
    // Example: a = identity and b = 90 degrees about z give c ≈ 0.7071 and angle π/4, so u = 0.5
    // yields ka = kb ≈ 0.3827 / 0.7071 ≈ 0.5412. The linear blend is used above c = 0.9995 or when
    // the sine is tiny, and its result is not renormalised.
    if (c > 0.9995f || sine < 1e-5f) {
        ka = 1 - u;  // nearly equal: a straight blend is exact enough
        kb = u;
    } else {
        float s = 1.0f / sine;
        ka = Trig_sin((1 - u) * angle) * s;
        kb = Trig_sin(u * angle) * s;
    }
    return {a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb};
}
