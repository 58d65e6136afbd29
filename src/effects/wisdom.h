// The wisdom sequence's ripple. Its column helpers, Fx_wrap and
// Fx_copyColumn, are shared with the tunnel and declared in tunnel.h.
#pragma once
#include <cstdint>

constexpr int WISDOM_WAVE_SIZE = 360;
// Displacements -2..2, one per degree of a sine; built by Wisdom_buildWaveTable.
extern int16_t waveTable[WISDOM_WAVE_SIZE];
void Wisdom_buildWaveTable();
// One frame of the ripple onto vgaScreen inside its 10-pixel border: the
// picture's rows shifted up and down into work (rows 10..189), then work's
// columns shifted left and right onto the screen; the phase steps 6 a line
// from wavePhase, read once for the rows and once for the columns.
void Wisdom_waveFrame(const uint8_t *picture, uint8_t *work);
