// The closing scene: no picture and no cue; it is loaded on a black screen
// and drawn by the credits, which own its timer, fades and frames.
#include "scenes.h"
#include "scene.h"

void ClosingScene_load()
{
    Scene_load(closingLoad, {});
}
