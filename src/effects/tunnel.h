// The tunnel part: four pictures wrapped onto the screen through precomputed
// per-pixel maps and scrolled, some warped and waved, with passages of the
// tunnel-object scene between them. The helpers are here for tests and the
// benchmark; only Tunnel_run is the part.
#pragma once
#include <cstdint>

constexpr int TUNNEL_PIXELS = 64000;  // 320 x 200, rows of 320 bytes
constexpr int TUNNEL_WAVE_SIZE = 360;

// Displacements -4..4 in lines, one per degree of a sine; built by Tunnel_buildWave.
extern int16_t tunnelWave[TUNNEL_WAVE_SIZE];
void Tunnel_buildWave();

// target[i] = texture[(map[i] + s * 257) mod 65536]: the texture moved s rows
// down and s columns across. map holds 64000 texel offsets.
void Tunnel_mapTexture(uint8_t *target, const uint16_t *map, const uint8_t *texture, uint8_t s);

// Rows 10..189 of target from the rows of source displaced by the wave; one read of wavePhase.
void Tunnel_rowWave(uint8_t *target, const uint8_t *source);
// Columns 10..309 of target from the columns of source displaced by the
// wave, over all 200 rows (fullColumns) or rows 10..189; one read of wavePhase.
void Tunnel_columnWave(uint8_t *target, const uint8_t *source, bool fullColumns);

// Reduces from above only: while value > modulus, value -= modulus. With 359
// a positive value comes back in 1..359; a value not above it comes back as it is.
int32_t Fx_wrap(int32_t value, int32_t modulus);
// One column (rows 10..189, or all 200 rows) of a 320-wide buffer into another.
void Fx_copyColumn(int srcColumn, int dstColumn, const uint8_t *src, uint8_t *dst);
void Fx_copyFullColumn(int srcColumn, int dstColumn, const uint8_t *src, uint8_t *dst);
