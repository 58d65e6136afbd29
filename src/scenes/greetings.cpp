// The greetings scene: the mirror material "COPPER" is refilled every frame
// with the frame before, shrunk to a texture, so the scene shows itself; and
// five greeting pictures lie over the frames, one after another, each for a
// fixed stretch of animation time.
#include "scenes.h"
#include "scene.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/palette.h"
#include "display/video.h"
#include "material.h"
#include "music/timing.h"

#include <cstdlib>
#include <cstring>

constexpr int GREETINGS = 5;
static uint8_t *greetingPictures[GREETINGS];  // 320 x 200; 255 lets the frame through

enum { GREETINGS_FADE_IN, GREETINGS_HOLD, GREETINGS_FADE_OUT };

// Decoded while the loading picture is still up, before the cue.
static void LoadPictures()
{
    static const char *names[GREETINGS] = {"greet1.pcx", "greet2.pcx", "greet3.pcx", "greet4.pcx", "greet5.pcx"};
    for (int k = 0; k < GREETINGS; k++)
        greetingPictures[k] = Pcx_loadNoPalette(names[k], SCENE_PIXELS, archiveData);
}

// The text, drawn in 0, takes the brightest colour of the world's palette,
// which is in the DAC by now; then the scene waits for its place in the music.
static void RecolourAndWait()
{
    uint8_t brightest = Pal_brightestIndex();
    for (uint8_t *picture : greetingPictures)
        for (int i = 0; i < SCENE_PIXELS; i++)
            if (picture[i] == 0)
                picture[i] = brightest;
    Music_waitPosition(11);
}

void GreetingsScene_load()
{
    Scene_load(greetingsLoad, {nullptr, nullptr, LoadPictures, RecolourAndWait});
}

// The mirror: the buffer still holds the last frame shown (all 0 before the
// first). The fade-out leaves "COPPER" with the hold's last image.
static void Mirror(const PlaybackFrame &frame)
{
    if (frame.phase == GREETINGS_FADE_OUT)
        return;
    // In locals: a byte store may alias any global, which would be read
    // again for every texel.
    uint8_t *texture = dynamicTexture;
    const uint16_t *table = resampleTable;
    const uint8_t *shown = frame.buffer;
    for (int i = 0; i < 65536; i++)
        texture[i] = shown[table[i]];
}

// Each greeting lies over 129 units of t, with 131 between two.
static const uint8_t *Overlay(float t)
{
    for (int k = 0; k < GREETINGS; k++) {
        float from = 350.0f + 260.0f * k;
        if (t > from && t < from + 130.0f)
            return greetingPictures[k];
    }
    return nullptr;
}

static void Present(const PlaybackFrame &frame)
{
    const uint8_t *overlay = frame.phase == GREETINGS_HOLD ? Overlay(frame.time) : nullptr;
    if (overlay)
        Scene_presentOverlay(frame.buffer, overlay, 255);
    else
        Scene_present(frame.buffer);
}

void GreetingsScene_play()
{
    Scene_play(greetingsPlayback, {Mirror, Present, nullptr}, 0, 0);
    // Whether it ended or a key came, the next part starts from a clear screen.
    memset(vgaScreen, 0, SCENE_PIXELS);
}

void GreetingsScene_teardown()
{
    Scene_releaseKit();
    free(resampleTable);
    resampleTable = nullptr;
    for (uint8_t *&picture : greetingPictures) {
        free(picture);
        picture = nullptr;
    }
}
