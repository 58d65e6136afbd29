// 2D helpers shared by the effects and the scenes, all over 256 x 256
// textures of palette indices: texel (row r, column c) is byte r * 256 + c,
// and rows and columns wrap modulo 256, so a texture tiles the plane.
#pragma once
#include <cstdint>

constexpr int FX_TEXTURE_SIZE = 65536;  // bytes of one 256 x 256 texture

// Offsets added to a column (indexed by column + a) and to a row (indexed by
// row + b) by Fx_textureWarp. Every user fills them before warping.
extern uint8_t warpColumnOffsets[256];  // 0..255; 0..28 when built by Fx_buildWarpTables
extern uint8_t warpRowOffsets[256];

// The gentle wave of the multi-screen part and the chicken scene: 14 + 14 cos
// and 14 + 14 sin over one turn, rounded.
void Fx_buildWarpTables();

// target (j, i) = source ((j + rowOffset[b + j]) mod 256, (i + columnOffset[a + i]) mod 256),
// row by row, column by column. In place (target == source) a texel already
// rewritten in this pass is read with its new value.
void Fx_textureWarp(uint8_t *target, const uint8_t *source, uint8_t a, uint8_t b);

// Affine mapping of (8 * blocksAcross) x (8 * blocksDown) pixels: pixel (x, y)
// at target[y * pitch + x] takes the texel whose column is bits 16..23 of
// u0 + x * dudx + y * dudy and whose row is bits 16..23 of v0 + x * dvdx + y * dvdy.
// All coordinates and steps are 16.16 fixed point and wrap as 32-bit integers.
void Fx_textureMap(uint8_t *target, const uint8_t *texture, int32_t u0, int32_t v0, int32_t dudx, int32_t dvdx,
                   int32_t dudy, int32_t dvdy, int blocksAcross, int blocksDown, int pitch);

// The texture turned by angle (radians) and zoomed: scale is the length one
// target pixel covers in 1/65536 texel (65536 = one texel a pixel; negative
// turns by half a turn); horizontal steps are 5/6 of vertical ones, for the
// tall pixels of 320 x 200. Into a 256 x 256 texture, texel (0, 0) stays at
// target point (cx, cy) at every angle.
void Fx_rotozoomTexture(float angle, int32_t scale, int32_t cx, int32_t cy, const uint8_t *texture,
                        uint8_t *target);
// The same onto a 320 x 200 screen; here the start point's y part is weighted
// by the angle's sine and cosine, so the fixed point wanders as it turns.
void Fx_rotozoomScreen(float angle, int32_t scale, int32_t cx, int32_t cy, const uint8_t *texture,
                       uint8_t *target);

// Truncation toward zero into 32 bits; out of range it wraps like the
// integer arithmetic around it instead of being undefined.
inline int32_t Fx_truncate(double value)
{
    return int32_t(uint32_t(int64_t(value)));
}
