// The multi-screen part: three pictures in turn, each warped, turned and
// zoomed through nested working textures onto the screen, where the tiled
// picture turns and pulses.
#pragma once
#include <cstdint>

// The frames of the part's phases: A (first picture), B (second), C (third,
// faded in) and C's fade-out, which warps the picture afresh every frame.
enum MultiFrame { MULTI_FRAME_A, MULTI_FRAME_B, MULTI_FRAME_C, MULTI_FRAME_C_FADE };

struct MultiTextures {
    const uint8_t *picture;  // the phase's picture as loaded, 256 x 256
    uint8_t *work[3];        // T0, T1, T2: 256 x 256 each; T0 starts as a copy of the picture
};

// One frame into vgaScreen, timed by frameCount (ticks of 1/30 s).
void Multi_drawFrame(MultiFrame frame, const MultiTextures &m);
