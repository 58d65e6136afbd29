// "theend.3ds": the closing scene behind the credits. A domed rotunda ringed
// by a vaulted ambulatory, open to it through an arcade; the camera walks
// once round the ambulatory a loop. One material, "APE", a tileable ashlar
// texture. The frame buffer is never cleared under this scene, so the
// masonry closes round the camera on every side and covers every pixel.
#pragma once
#include "content/scenes/tds_writer.h"

TdsScene Scenes_buildClosing();
constexpr int CLOSING_FRAMES = 4500;  // the loop: 150 s at 30 frames a second, about the credits' length
