// Vectors, 3x4 matrices and quaternions of the kit, and the table-driven
// trigonometry that per-frame code uses instead of the C library's.
#pragma once
#include "scenes/kit3d/kit3d.h"

struct Mat34 {
    float m[3][4];  // rows; column 3 is the translation
};

struct Quat {
    float x, y, z, w;  // unit for rotations
};

inline KitVec Vec_add(KitVec a, KitVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KitVec Vec_sub(KitVec a, KitVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KitVec Vec_scale(KitVec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Vec_dot(KitVec a, KitVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline KitVec Vec_cross(KitVec a, KitVec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
KitVec Vec_normalize(KitVec a);  // zero stays zero

Mat34 Mat_identity();
Mat34 Mat_mul(const Mat34 &a, const Mat34 &b);  // a then... a * b: b applied first
inline KitVec Mat_apply(const Mat34 &a, KitVec v)  // inline: once per vertex per frame
{
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z + a.m[0][3],
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z + a.m[1][3],
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z + a.m[2][3]};
}
bool Mat_invert(const Mat34 &a, Mat34 *out);    // false when singular
Mat34 Mat_translation(KitVec t);
Mat34 Mat_fromQuat(Quat q);                     // rotation part, no translation

Quat Quat_identity();
Quat Quat_mul(Quat a, Quat b);
Quat Quat_conjugate(Quat q);
Quat Quat_fromAxisAngle(KitVec axis, float radians);  // set-up only (C library)
Quat Quat_log(Quat q);   // pure quaternion; set-up only
Quat Quat_exp(Quat q);   // of a pure quaternion; set-up only
float Quat_dot(Quat a, Quat b);
Quat Quat_slerp(Quat a, Quat b, float u);  // shortest path is the caller's choice

// Table trigonometry for per-frame code; Trig_init builds the table once.
void Trig_init();
float Trig_sin(float radians);
float Trig_cos(float radians);
float Trig_acos(float x);  // x clamped to [-1, 1]
