// Reduction of a float picture to 256 colours: median cut in the Oklab space
// refined by k-means, then serpentine Floyd-Steinberg dithering, all
// deterministic. The palette is what the VGA DAC will show (6 bits a
// component), so the dithering works against the colours really seen.
#pragma once
#include "art.h"

struct QuantOptions {
    int fixedCount = 0;   // entries 0..fixedCount-1 are these colours (display 0..1)
    Vec3 fixed[4] = {};
    bool dither = true;   // false for flat graphic pictures: nearest colour only
    bool wrap = false;    // a texture that tiles: dithered as part of the endless plane
    int count = 256;      // entries the picture uses; those after repeat the last, for the caller to fill
};

// Fills out->width, height, pixels and palette; entries after the fixed ones
// are sorted from dark to light.
void Quant_reduce(const Image &image, const QuantOptions &options, Indexed *out);
// Several pictures (of one width) reduced to one shared palette, chosen from
// all of them together; each is dithered on its own, as Quant_reduce does.
void Quant_reduceShared(const std::vector<Image> &images, const QuantOptions &options, std::vector<Indexed> *out);
// A display colour as the palette stores it: the 6-bit DAC value widened to 8 bits.
uint8_t Quant_paletteByte(float v);
