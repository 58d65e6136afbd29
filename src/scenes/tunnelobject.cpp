// The tunnel-object scene: never played on its own, but in four passages
// between the tunnels of the tunnel part. Each passage starts at its own
// animation time and fades in and out over the world's palette.
#include "scenes.h"
#include "scene.h"
#include "display/video.h"

#include <cstring>

void TunnelObjectScene_load()
{
    Scene_load(tunnelObjectLoad, {});
}

void TunnelObjectScene_play(float start, float end)
{
    memset(vgaScreen, 0, SCENE_PIXELS);
    // The tunnel left its own picture's palette in the DAC.
    Scene_uploadWorldPalette();
    Scene_play(tunnelObjectPlayback, {}, start, end);
}
