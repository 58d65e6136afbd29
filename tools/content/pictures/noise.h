// Tileable noise for the textures. Every function takes a period in lattice
// cells: the result repeats exactly every `period` units in x and in y, so a
// texture that samples 0..period across its width wraps without a seam.
#pragma once
#include <cstdint>

uint32_t Noise_hash(int32_t x, int32_t y, uint32_t seed);
float Noise_gradient(float x, float y, int period, uint32_t seed);          // about -1..1
float Noise_fbm(float x, float y, int period, int octaves, uint32_t seed);   // about -1..1, octaves double the period
float Noise_ridged(float x, float y, int period, int octaves, uint32_t seed); // 0..1, sharp crests
// Distance to the nearest and second-nearest feature point of a tileable
// cell pattern, and an id of the nearest cell.
struct Cells {
    float f1, f2;
    uint32_t id;
};
Cells Noise_cells(float x, float y, int period, uint32_t seed);
