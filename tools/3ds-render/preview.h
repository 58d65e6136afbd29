// A scene file drawn on its own, as content authors preview it and the
// benchmarks time it: every material the meshes name gets the test texture
// below, compiled by the kit like any texture, and the scene is seen through
// its own camera at a keyframer time into 320 x 200 palette indices.
//
// The test texture: texel (r, c) is 160 + 6 * (r & 15) in the light squares
// and 32 + 6 * (c & 15) in the dark ones of a 16-texel checkerboard (light
// where (r >> 4 ^ c >> 4) is odd), so both its rows and its columns show. Its
// palette is a grey ramp (index i is 6-bit grey i / 4); the kit keeps a
// shared palette as it is, so every drawn pixel is its texel's value and
// index 0 (black) is left to the background.
#pragma once
#include "scenes/kit3d/kit3d.h"

#include <cstdint>
#include <string>

static constexpr int PREVIEW_WIDTH = 320;   // pixels
static constexpr int PREVIEW_HEIGHT = 200;  // pixels

struct PreviewScene {
    KitWorld *world;
    KitKeyframer *root;
    KitCamera *camera;
};

uint8_t Preview_testTexel(int row, int column);  // row, column 0-255
// 0, or 1 with a one-line reason in *error and nothing left allocated.
int Preview_load(PreviewScene *scene, const uint8_t *data, size_t size, std::string *error);
// Keyframer time t (frames) placed, then the world drawn over a cleared frame.
void Preview_render(PreviewScene *scene, float t, uint8_t *frame);
void Preview_free(PreviewScene *scene);
