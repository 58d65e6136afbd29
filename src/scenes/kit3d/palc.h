// Palette compile: the textures of a world reduced to one palette (order in
// kit3d.h), and a quantizer for colours that do not fit.
#pragma once
#include <cstdint>
#include <vector>

struct KitWorld;

struct PalcColour {
    uint32_t rgb;     // r << 12 | g << 6 | b, each 0-63
    uint32_t weight;  // texels of this colour
};

void Palc_compileWorld(KitWorld *world);
// At most size entries (r g b triples, 0-63) for the weighted colours, sorted
// by brightness, then red, green, blue; deterministic.
std::vector<uint8_t> Palc_quantize(const std::vector<PalcColour> &colours, int size);
int Palc_nearest(const uint8_t *palette, int size, uint32_t rgb);  // first of the closest
