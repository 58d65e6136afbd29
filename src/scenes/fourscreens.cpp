// The four-screens scene: a hall whose four screens show moving pictures
// that the playback draws itself. GRANITE shows "ape.pcx" turned and zoomed,
// GLASS a copy of it, PAT0003 the same picture rippled through the plasma's
// wave tables, and SILVER the still "etv.pcx". The frame buffer is cleared
// only once: the hall covers the whole screen.
#include "scenes.h"
#include "scene.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/palette.h"
#include "effects/fx.h"
#include "effects/plasma.h"
#include "material.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

static uint8_t *fourScreensSource;  // "ape.pcx", 256 x 256: the moving screens' picture
static uint8_t *etvPicture;         // "etv.pcx", 256 x 256: the still screen's picture

// Where the table puts the screens' materials (fourScreensMaterials).
enum { SCREEN_GLASS = 3, SCREEN_GRANITE = 4, SCREEN_PAT0003 = 5, SCREEN_SILVER = 6 };
enum { FOUR_SCREENS_FADE_IN, FOUR_SCREENS_HOLD, FOUR_SCREENS_FADE_OUT };

constexpr uint8_t ETV_INK = 215;  // the still picture's lettering, shown in the brightest colour

// The texture turner reads any texture by offset, so the decoded picture is
// itself the turning source.
static void LoadPictures()
{
    fourScreensSource = Pcx_loadNoPalette("ape.pcx", TEXTURE_PIXELS, archiveData);
    etvPicture = Pcx_loadNoPalette("etv.pcx", TEXTURE_PIXELS, archiveData);
}

// The still picture goes straight into its texture as raw indices, so its
// ink takes the brightest entry of the world's palette, now in the DAC.
static void RecolourEtv()
{
    uint8_t brightest = Pal_brightestIndex();
    for (int i = 0; i < TEXTURE_PIXELS; i++)
        if (etvPicture[i] == ETV_INK)
            etvPicture[i] = brightest;
}

void FourScreensScene_load()
{
    Scene_load(fourScreensLoad, {LoadPictures, nullptr, nullptr, RecolourEtv});
}

// The turning and rippling screens. Their clock x runs double in the
// fade-in, so both jump back a little as the hold begins.
static void DrawScreens(const PlaybackFrame &frame)
{
    if (frame.again)
        return;  // they change with the tick and the phase alone
    double x = frame.phase == FOUR_SCREENS_FADE_IN ? 2.0 * frame.count : double(frame.count);
    float a = float(x * 0.01);
    uint8_t *turning = materialPixels[SCREEN_GRANITE];
    Fx_rotozoomTexture(a, Fx_truncate(-327680 * std::cos(double(a))), 64, 64, fourScreensSource, turning);

    uint8_t p = uint8_t(int64_t(x));
    uint8_t columns[256];
    for (int i = 0; i < 256; i++)
        columns[i] = uint8_t(p + plasmaCos[i]);
    uint8_t *ripple = materialPixels[SCREEN_PAT0003];
    for (int j = 0; j < 256; j++) {
        const uint8_t *row = fourScreensSource + uint8_t(p + plasmaSin[j]) * 256;
        uint8_t *out = ripple + j * 256;
        for (int i = 0; i < 256; i++)
            out[i] = row[columns[i]];
    }
    memcpy(materialPixels[SCREEN_GLASS], turning, TEXTURE_PIXELS);
}

void FourScreensScene_play()
{
    Plasma_buildTables();
    memcpy(materialPixels[SCREEN_SILVER], etvPicture, TEXTURE_PIXELS);  // that screen never changes
    Scene_play(fourScreensPlayback, {DrawScreens, nullptr, nullptr}, 0, 0);
}

void FourScreensScene_teardown()
{
    Scene_releaseKit();
    free(fourScreensSource);
    fourScreensSource = nullptr;
    free(etvPicture);
    etvPicture = nullptr;
}
