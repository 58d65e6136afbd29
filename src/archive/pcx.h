// PCX pictures straight from the archive in memory: 8 bits per pixel, one
// plane, run-length data from byte 128, a 256-colour palette in the last 768
// bytes. The header is never read; the caller knows the picture's size.
#pragma once
#include <cstdint>

// Both return a new buffer of `size` palette indices, row-major, which the
// caller releases with free(). The first directory record of that name is
// used. A missing entry, an entry shorter than header and palette, or pixel
// data that run out before `size` pixels end the program with one line
// naming the entry and exit status 2.
uint8_t *Pcx_load(const char *name, int32_t size, const uint8_t *data);          // also sets the DAC
uint8_t *Pcx_loadNoPalette(const char *name, int32_t size, const uint8_t *data); // leaves the DAC alone
// The run-length decoding of one entry of `length` bytes into `size` pixels;
// false when the entry ends first. Nothing outside the entry is read.
bool Pcx_decode(const uint8_t *entry, int32_t length, uint8_t *out, int32_t size);
