// See fx.h. The mapper walks the target in 8 x 8 blocks (or 8-pixel strips
// when the texture is turned more than halfway to upright) so that
// neighbouring pixels read neighbouring texels; the pixels written are the
// same either way.
#include "fx.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

uint8_t warpColumnOffsets[256];
uint8_t warpRowOffsets[256];

void Fx_buildWarpTables()
{
    for (int i = 0; i < 256; i++) {
        double radians = i * 1.40625 * 0.005555555555555555 * 3.141592654;  // 256 steps a turn
        warpColumnOffsets[i] = uint8_t(std::round(14 + 14 * std::cos(radians)));
        warpRowOffsets[i] = uint8_t(std::round(14 + 14 * std::sin(radians)));
    }
}

void Fx_textureWarp(uint8_t *target, const uint8_t *source, uint8_t a, uint8_t b)
{
    uint8_t column[256];
    for (int i = 0; i < 256; i++)
        column[i] = uint8_t(i + warpColumnOffsets[uint8_t(a + i)]);
    // One texel at a time in row order: in place, that order decides which
    // texels are read already rewritten.
    for (int j = 0; j < 256; j++) {
        const uint8_t *row = source + uint8_t(j + warpRowOffsets[uint8_t(b + j)]) * 256;
        uint8_t *out = target + j * 256;
        for (int i = 0; i < 256; i++)
            out[i] = row[column[i]];
    }
}

// Eight pixels along x from (u, v); only bits 16..23 of each coordinate count.
static inline void MapSpan(uint8_t *out, const uint8_t *texture, uint32_t u, uint32_t v, uint32_t dudx,
                           uint32_t dvdx)
{
    uint8_t span[8];
    for (int k = 0; k < 8; k++) {
        span[k] = texture[((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF)];
        u += dudx;
        v += dvdx;
    }
    memcpy(out, span, 8);
}

void Fx_textureMap(uint8_t *target, const uint8_t *texture, int32_t u0, int32_t v0, int32_t dudx, int32_t dvdx,
                   int32_t dudy, int32_t dvdy, int blocksAcross, int blocksDown, int pitch)
{
    // Unsigned, so every sum wraps at 32 bits as the coordinates require.
    uint32_t ux = uint32_t(dudx), vx = uint32_t(dvdx), uy = uint32_t(dudy), vy = uint32_t(dvdy);
    uint32_t u8x = ux * 8, v8x = vx * 8, u8y = uy * 8, v8y = vy * 8;
    if (std::llabs(dudx) > std::llabs(dvdx)) {
        uint32_t uBlockRow = uint32_t(u0), vBlockRow = uint32_t(v0);
        for (int by = 0; by < blocksDown; by++, uBlockRow += u8y, vBlockRow += v8y) {
            uint32_t uBlock = uBlockRow, vBlock = vBlockRow;
            for (int bx = 0; bx < blocksAcross; bx++, uBlock += u8x, vBlock += v8x) {
                uint8_t *out = target + by * 8 * pitch + bx * 8;
                uint32_t u = uBlock, v = vBlock;
                for (int row = 0; row < 8; row++, out += pitch, u += uy, v += vy)
                    MapSpan(out, texture, u, v, ux, vx);
            }
        }
    } else {
        int height = blocksDown * 8;
        uint32_t uStrip = uint32_t(u0), vStrip = uint32_t(v0);
        for (int bx = 0; bx < blocksAcross; bx++, uStrip += u8x, vStrip += v8x) {
            uint8_t *out = target + bx * 8;
            uint32_t u = uStrip, v = vStrip;
            for (int y = 0; y < height; y++, out += pitch, u += uy, v += vy)
                MapSpan(out, texture, u, v, ux, vx);
        }
    }
}

struct RotozoomSteps {
    int32_t dudx, dvdx, dudy, dvdy;  // 16.16 fixed point
};

static RotozoomSteps Steps(float angle, int32_t scale)
{
    double c = std::cos(double(angle)), s = std::sin(double(angle)), k = scale;
    return {Fx_truncate(c * k * 0.8333333333333333), Fx_truncate(s * k * 0.8333333333333333), Fx_truncate(s * -k),
            Fx_truncate(c * k)};
}

// -a * b in 32-bit two's-complement arithmetic.
static int32_t NegMul(int32_t a, int32_t b)
{
    return int32_t(0u - uint32_t(a) * uint32_t(b));
}

static int32_t Mul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}

void Fx_rotozoomTexture(float angle, int32_t scale, int32_t cx, int32_t cy, const uint8_t *texture,
                        uint8_t *target)
{
    RotozoomSteps d = Steps(angle, scale);
    int32_t u0 = int32_t(uint32_t(NegMul(cx, d.dudx)) - uint32_t(Mul(cy, d.dudy)));
    int32_t v0 = int32_t(uint32_t(NegMul(cx, d.dvdx)) - uint32_t(Mul(cy, d.dvdy)));
    Fx_textureMap(target, texture, u0, v0, d.dudx, d.dvdx, d.dudy, d.dvdy, 32, 32, 256);
}

void Fx_rotozoomScreen(float angle, int32_t scale, int32_t cx, int32_t cy, const uint8_t *texture,
                       uint8_t *target)
{
    RotozoomSteps d = Steps(angle, scale);
    double c = std::cos(double(angle)), s = std::sin(double(angle));
    int32_t u0 = Fx_truncate(NegMul(cx, d.dudx) - s * Mul(cy, d.dudy));
    int32_t v0 = Fx_truncate(NegMul(cx, d.dvdx) - c * Mul(cy, d.dvdy));
    Fx_textureMap(target, texture, u0, v0, d.dudx, d.dvdx, d.dudy, d.dvdy, 40, 25, 320);
}
