#include "content/scenes/tracks.h"

#include <cmath>

TrackTurn Track_turnAbout(double x, double y, double z, double radians)
{
    double length = std::sqrt(x * x + y * y + z * z), s = std::sin(radians / 2) / length;
    return {std::cos(radians / 2), x * s, y * s, z * s};
}

TrackTurn Track_combine(TrackTurn a, TrackTurn b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

static TrackTurn Track_inverse(TrackTurn a) { return {a.w, -a.x, -a.y, -a.z}; }

std::vector<TdsKey> Track_sampleVector(int frames, int step, const std::function<void(double phase, float out[3])> &at)
{
    std::vector<TdsKey> keys;
    for (int f = 0; f <= frames; f += step) {
        TdsKey k{f, {0, 0, 0, 0}};
        at(double(f) / frames, k.value);
        keys.push_back(k);
    }
    return keys;
}

std::vector<TdsKey> Track_sampleValue(int frames, int step, const std::function<double(double phase)> &at)
{
    return Track_sampleVector(frames, step, [&](double phase, float out[3]) { out[0] = float(at(phase)); });
}

// The keyframer accumulates key rotations as q = q_previous * key and turns
// objects by the conjugate of q; so the key that takes turn a to turn b is
// a * conjugate(b), and the first key is the conjugate of the first turn.
std::vector<TdsKey> Track_sampleTurn(int frames, int step, const std::function<TrackTurn(double phase)> &at)
{
    std::vector<TdsKey> keys;
    TrackTurn previous = {1, 0, 0, 0};
    for (int f = 0; f <= frames; f += step) {
        TrackTurn now = at(double(f) / frames);
        TrackTurn key = Track_combine(previous, Track_inverse(now));
        if (key.w < 0)
            key = {-key.w, -key.x, -key.y, -key.z};  // the short way round
        double half = std::acos(std::fmin(1.0, key.w)), s = std::sin(half);
        TdsKey k{f, {float(2 * half), 0, 0, 1}};
        if (s > 1e-9) {
            k.value[1] = float(key.x / s);
            k.value[2] = float(key.y / s);
            k.value[3] = float(key.z / s);
        }
        keys.push_back(k);
        previous = now;
    }
    return keys;
}

TdsNode Track_restingNode(int id, const std::string &name)
{
    TdsNode n;
    n.id = id;
    n.name = name;
    n.position = {{0, {0, 0, 0}}};
    n.rotation = {{0, {0, 0, 0, 1}}};
    n.scale = {{0, {1, 1, 1}}};
    return n;
}
