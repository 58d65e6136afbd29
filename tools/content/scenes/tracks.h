// Keyframer tracks sampled from motions given as functions of the loop phase
// (0 at the first frame, 1 at the last), a key every step frames. Motions
// that are periodic in the phase make tracks whose last key equals the
// first, so the animation loops without a jump.
#pragma once
#include "content/scenes/tds_writer.h"

#include <functional>
#include <string>

struct TrackTurn {
    double w, x, y, z;  // unit quaternion: the rotation of the object in the scene
};

TrackTurn Track_turnAbout(double x, double y, double z, double radians);  // axis need not be unit
TrackTurn Track_combine(TrackTurn outer, TrackTurn inner);                  // inner first, then outer

// Three values a key: positions and scales.
std::vector<TdsKey> Track_sampleVector(int frames, int step, const std::function<void(double phase, float out[3])> &at);
// One value a key: field of view and roll, degrees.
std::vector<TdsKey> Track_sampleValue(int frames, int step, const std::function<double(double phase)> &at);
// The rotation track of a turn: each key holds the angle and axis that take
// the previous key's turn to its own, as 3D Studio stores them.
std::vector<TdsKey> Track_sampleTurn(int frames, int step, const std::function<TrackTurn(double phase)> &at);

// A node at rest: one key each of no move, no turn and unit scale, which the
// scene's tracks then replace where it moves.
TdsNode Track_restingNode(int id, const std::string &name);
