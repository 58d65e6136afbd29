// Keyframer tracks: Kochanek-Bartels (TCB) splines for positions, scales,
// fields of view and rolls; relative angle-axis rotation keys accumulated to
// quaternions and interpolated with squad; easing; hide toggles.
// Tangents and squad controls are computed once at load.
#include "scenes/kit3d/kinternal.h"

#include <algorithm>
#include <cmath>

static constexpr float PI = 3.141592654f;

// TCB weights of a key between its neighbours; fp and fn adjust the incoming
// and outgoing tangents for unequal key spacing, as 3D Studio does.
struct TcbWeights {
    float ksm, ksp, kdm, kdp;  // incoming from previous/next chord, outgoing likewise
};

static TcbWeights Kf_weights(const KfKey &p, const KfKey &c, const KfKey &n)
{
    float dt = 0.5f * (n.frame - p.frame);
    float fp = (c.frame - p.frame) / dt;
    float fn = (n.frame - c.frame) / dt;
    float cc = std::fabs(c.continuity);
    fp = fp + cc - cc * fp;
    fn = fn + cc - cc * fn;
    float cm = 1.0f - c.continuity, cp = 2.0f - cm;
    float tm = 0.5f * (1.0f - c.tension);
    float bm = 1.0f - c.bias, bp = 2.0f - bm;
    return {tm * cm * bp * fp, tm * cp * bm * fp, tm * cp * bp * fn, tm * cm * bm * fn};
}

void Kf_setupSpline(KfSpline *s)
{
    size_t n = s->keys.size();
    s->in.assign(n * 4, 0.0f);
    s->out.assign(n * 4, 0.0f);
    if (n < 2)
        return;
    for (size_t i = 0; i < n; i++) {
        const KfKey &c = s->keys[i];
        for (int d = 0; d < s->dims; d++) {
            float in, out;
            if (i == 0) {
                in = out = s->keys[1].value[d] - c.value[d];
            } else if (i == n - 1) {
                in = out = c.value[d] - s->keys[i - 1].value[d];
            } else {
                const KfKey &p = s->keys[i - 1], &nx = s->keys[i + 1];
                TcbWeights w = Kf_weights(p, c, nx);
                float before = c.value[d] - p.value[d], after = nx.value[d] - c.value[d];
                in = w.ksm * before + w.ksp * after;
                out = w.kdm * before + w.kdp * after;
            }
            s->in[i * 4 + d] = in;
            s->out[i * 4 + d] = out;
        }
    }
}

// 3D Studio's ease curve: accelerate over easeFrom, coast, decelerate over easeTo.
float Kf_ease(float u, float easeFrom, float easeTo)
{
    float a = std::clamp(easeFrom, 0.0f, 1.0f), b = std::clamp(easeTo, 0.0f, 1.0f);
    float s = a + b;
    if (s < 1e-6f)
        return u;
    if (s > 1.0f) {
        a /= s;
        b /= s;
    }
    float k = 1.0f / (2.0f - a - b);
    if (u < a)
        return k / a * u * u;
    if (u < 1.0f - b || b <= 0)
        return k * (2.0f * u - a);
    float r = 1.0f - u;
    return 1.0f - k / b * r * r;
}

// Index of the segment holding t (keys[i].frame <= t < keys[i + 1].frame),
// -1 before the first key, size - 1 at or after the last.
static int Kf_segment(const std::vector<KfKey> &keys, float t)
{
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const KfKey &k) { return v < k.frame; });
    return (int)(it - keys.begin()) - 1;
}

void Kf_evalSpline(const KfSpline &s, float t, float *out)
{
    int n = (int)s.keys.size();
    if (n == 0)
        return;
    int i = Kf_segment(s.keys, t);
    if (i < 0 || i >= n - 1) {
        const KfKey &k = s.keys[i < 0 ? 0 : n - 1];
        for (int d = 0; d < s.dims; d++)
            out[d] = k.value[d];
        return;
    }
    const KfKey &a = s.keys[i], &b = s.keys[i + 1];
    float u = Kf_ease((t - a.frame) / (b.frame - a.frame), a.easeFrom, b.easeTo);
    float u2 = u * u, u3 = u2 * u;
    float h1 = 2 * u3 - 3 * u2 + 1, h2 = -2 * u3 + 3 * u2, h3 = u3 - 2 * u2 + u, h4 = u3 - u2;
    for (int d = 0; d < s.dims; d++)
        out[d] = h1 * a.value[d] + h2 * b.value[d] + h3 * s.out[i * 4 + d] + h4 * s.in[(i + 1) * 4 + d];
}

static KitVec Kf_axis(const KfKey &k) { return {k.value[1], k.value[2], k.value[3]}; }

static Quat Kf_scaleQuat(Quat q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
static Quat Kf_addQuat(Quat a, Quat b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

void Kf_setupRotation(KfRotation *r)
{
    size_t n = r->keys.size();
    r->q.assign(n, Quat_identity());
    r->a.assign(n, Quat_identity());
    r->b.assign(n, Quat_identity());
    r->spin.assign(n, 0);
    for (size_t i = 0; i < n; i++) {
        const KfKey &k = r->keys[i];
        Quat rel = Quat_fromAxisAngle(Kf_axis(k), k.value[0]);
        if (i == 0) {
            r->q[i] = rel;
            continue;
        }
        r->q[i] = Quat_mul(r->q[i - 1], rel);
        r->spin[i] = std::fabs(k.value[0]) > PI;
        if (Quat_dot(r->q[i], r->q[i - 1]) < 0)
            r->q[i] = Kf_scaleQuat(r->q[i], -1.0f);  // same rotation, short way round for squad
    }
    for (size_t i = 0; i < n; i++) {
        const Quat &q = r->q[i];
        bool hasPrev = i > 0 && !r->spin[i], hasNext = i + 1 < n && !r->spin[i + 1];
        Quat g1 = hasPrev ? Quat_log(Quat_mul(Quat_conjugate(r->q[i - 1]), q)) : Quat{0, 0, 0, 0};
        Quat g2 = hasNext ? Quat_log(Quat_mul(Quat_conjugate(q), r->q[i + 1])) : Quat{0, 0, 0, 0};
        Quat ts, td;
        if (hasPrev && hasNext) {
            TcbWeights w = Kf_weights(r->keys[i - 1], r->keys[i], r->keys[i + 1]);
            ts = Kf_addQuat(Kf_scaleQuat(g1, w.ksm), Kf_scaleQuat(g2, w.ksp));
            td = Kf_addQuat(Kf_scaleQuat(g1, w.kdm), Kf_scaleQuat(g2, w.kdp));
        } else {
            ts = td = hasPrev ? g1 : g2;  // an end key: its one chord
            if (!hasPrev)
                g1 = g2;
            if (!hasNext)
                g2 = g1;
        }
        r->a[i] = Quat_mul(q, Quat_exp(Kf_scaleQuat(Kf_addQuat(g1, Kf_scaleQuat(ts, -1.0f)), 0.5f)));
        r->b[i] = Quat_mul(q, Quat_exp(Kf_scaleQuat(Kf_addQuat(td, Kf_scaleQuat(g2, -1.0f)), 0.5f)));
    }
}

Quat Kf_evalRotation(const KfRotation &r, float t)
{
    int n = (int)r.keys.size();
    if (n == 0)
        return Quat_identity();
    int i = Kf_segment(r.keys, t);
    if (i < 0)
        return r.q[0];
    if (i >= n - 1)
        return r.q[n - 1];
    const KfKey &a = r.keys[i], &b = r.keys[i + 1];
    float u = Kf_ease((t - a.frame) / (b.frame - a.frame), a.easeFrom, b.easeTo);
    if (r.spin[i + 1]) {
        // More than half a turn: turn about the key's own axis, at an even rate.
        KitVec axis = Vec_normalize(Kf_axis(b));
        float half = 0.5f * b.value[0] * u, s = Trig_sin(half);
        Quat step = {axis.x * s, axis.y * s, axis.z * s, Trig_cos(half)};
        return Quat_mul(step, r.q[i]);
    }
    Quat outer = Quat_slerp(r.q[i], r.q[i + 1], u);
    Quat inner = Quat_slerp(r.b[i], r.a[i + 1], u);
    return Quat_slerp(outer, inner, 2.0f * u * (1.0f - u));
}

bool Kf_hiddenAt(const std::vector<float> &frames, float t)
{
    bool hidden = false;
    for (float f : frames) {
        if (f > t)
            break;
        hidden = !hidden;
    }
    return hidden;
}
