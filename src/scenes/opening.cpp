// The opening scene: everything wears one material, "APE", whose texture is
// the start picture turned and zoomed anew every frame. While the music
// passes positions 2 and 3 the four credit pictures lie over the frames; once
// it is past position 3 the scene fades to white for the multi-screen part.
#include "scenes.h"
#include "scene.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/picture.h"
#include "effects/fx.h"
#include "material.h"
#include "music/timing.h"

#include <cmath>
#include <cstdlib>

static uint8_t *startPicture;  // "start.pcx", 256 x 256; the source of every frame's texture

enum { OPENING_FADE_IN, OPENING_HOLD, OPENING_WHITE_OUT };

void OpeningScene_load()
{
    Scene_load(openingLoad, {});
}

// The texture swings from a half-turned close-up to a wide view every 628
// ticks; in the white-out the zoom runs the other way and its centre circles.
// It changes with the tick and the phase alone, so it is turned once for each.
static void DrawTexture(const PlaybackFrame &frame)
{
    if (!frame.again) {
        float a = float(frame.count * 0.01);
        double c = std::cos(double(a));
        if (frame.phase == OPENING_WHITE_OUT)
            Fx_rotozoomTexture(a, Fx_truncate(393216 * c - 65536), Fx_truncate(64 * c),
                               Fx_truncate(64 * std::sin(double(a))), startPicture, dynamicTexture);
        else
            Fx_rotozoomTexture(a, Fx_truncate(-393216 * c - 65536), 64, 64, startPicture, dynamicTexture);
    }
    if (frame.phase == OPENING_HOLD)
        Music_poll();
}

// The credit picture for the music's place, or nullptr between them.
static const uint8_t *Overlay()
{
    if (musicPosition != 2 && musicPosition != 3)
        return nullptr;
    int first = musicPosition == 2 ? 0 : 2;
    if (musicRow < 54)
        return openingPictures[first];
    if (musicRow >= 64 && musicRow < 118)
        return openingPictures[first + 1];
    return nullptr;
}

static void Present(const PlaybackFrame &frame)
{
    const uint8_t *overlay = frame.phase == OPENING_HOLD ? Overlay() : nullptr;
    if (overlay)
        Scene_presentOverlay(frame.buffer, overlay, 0);
    else
        Scene_present(frame.buffer);
}

void OpeningScene_play()
{
    // Decoding puts the start picture's palette into the DAC, which the
    // playback saves and fades in. The texture turner reads any texture by
    // offset, so the picture itself is the rotation source.
    startPicture = Pcx_load("start.pcx", 65536, archiveData);
    Scene_play(openingPlayback, {DrawTexture, Present, nullptr}, 0, 0);
}

void OpeningScene_teardown()
{
    for (uint8_t *&picture : openingPictures) {
        free(picture);
        picture = nullptr;
    }
    free(startPicture);
    startPicture = nullptr;
    Scene_teardown();
}
