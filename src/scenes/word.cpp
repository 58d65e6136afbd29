// The word scene: loaded behind the chapel picture, then played in short
// passages between the wisdom pictures, each with its own fade-in, hold and
// fade-out. Between passages the world stays as it is.
#include "scenes.h"
#include "word.h"
#include "scene.h"
#include "display/video.h"

#include <cstring>

void WordScene_load()
{
    Scene_load(wordLoad, {});
}

// The world's palette goes in here, not at the load: the chapel picture's
// fade-out and each wisdom picture leave their own palettes behind.
void WordScene_play(float start, float end)
{
    memset(vgaScreen, 0, SCENE_PIXELS);
    Scene_uploadWorldPalette();
    Scene_play(wordPlayback, {}, start, end);
}
