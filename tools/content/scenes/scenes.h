// The generated 3D scenes, each built as a whole before it is written.
#pragma once
#include "content/scenes/tds_writer.h"

#include <string>

// "start.3ds": a knot turning inside two gyroscope rings, in a hall of
// twisted columns, the camera circling it once a loop. One material, "APE".
TdsScene Scenes_buildOpening();
constexpr int OPENING_FRAMES = 900;  // the loop: 30 s at 30 frames a second

// Scenes written by their own generators into dir; true when all went well.
bool Scenes_writeGreetings(const std::string &dir);    // "greet.3ds"
bool Scenes_writeFourScreens(const std::string &dir);  // "4screens.3ds"
bool Scenes_writeWord(const std::string &dir);         // "word.3ds"
bool Scenes_writeChicken(const std::string &dir);      // "chicke82.3ds"
bool Scenes_writeTunnelObject(const std::string &dir); // "tunnelo.3ds"
