// The generated 3D scenes, each built as a whole before it is written.
#pragma once
#include "content/scenes/tds_writer.h"

// "start.3ds": a knot turning inside two gyroscope rings, in a hall of
// twisted columns, the camera circling it once a loop. One material, "APE".
TdsScene Scenes_buildOpening();
constexpr int OPENING_FRAMES = 900;  // the loop: 30 s at 30 frames a second
