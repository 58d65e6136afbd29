// The PCX writer: version 5, 8 bits per pixel, one plane, run-length encoded
// scan lines exactly as wide as the picture, then the marker 0x0C and the
// 768-byte palette.
#pragma once
#include "art.h"

std::vector<uint8_t> Pcxw_encode(const Indexed &picture);
