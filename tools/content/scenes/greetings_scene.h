// "greet.3ds": a revolving monument of granite, brass and glass in a ring of
// tall copper mirrors under a glass roof, the camera gliding round it once a
// loop. The mirrors wear "COPPER", which the demo refills every frame with
// the frame before.
#pragma once
#include "content/scenes/tds_writer.h"

TdsScene Scenes_buildGreetings();
constexpr int GREETINGS_FRAMES = 1800;  // the loop: 80 s at the scene's 22.5 frames a second
