// "4screens.3ds": a tiled hall with a square tower hung on a column in its
// middle, a screen on each of the tower's four sides. The tower turns one
// way and the camera circles the other, swooping in and out, so the screens
// pass by in turn. The frame buffer is never cleared under this scene, so
// the hall closes round the camera on every side.
#pragma once
#include "content/scenes/tds_writer.h"

TdsScene Scenes_buildFourScreens();
constexpr int FOUR_SCREENS_FRAMES = 1400;  // the loop: 40 s at 35 frames a second
constexpr float FOUR_SCREENS_HALF = 18;    // the hall's walls stand this far from its middle
constexpr float FOUR_SCREENS_HEIGHT = 12;  // floor at 0, ceiling here
