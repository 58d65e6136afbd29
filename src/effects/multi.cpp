// See multi.h. Each picture comes up from a white screen over 32 ticks and
// then plays for about ten seconds; the third fades out to black. frameCount
// is read afresh at every step that uses it, so the steps of one frame may
// see ticks one apart.
#include "multi.h"
#include "effects.h"
#include "fx.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/input.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/timing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// T0..T2. Held for the whole run rather than allocated per run: 192 KB
// cannot fail to be there.
static uint8_t workTextures[3][FX_TEXTURE_SIZE];

static float Angle()  // radians: 0.01 a tick
{
    return float(frameCount * 0.01);
}

static uint8_t WarpPhase(int32_t perTick)  // bytes: the warp's wave moves this far a tick
{
    return uint8_t(perTick * frameCount);
}

// The third picture's zoom; bias keeps it away from zero while the picture
// fades in and holds.
static int32_t NestedScale(double bias)
{
    double angle = Angle();
    return Fx_truncate(std::sin(angle) * (std::cos(angle) * -85536) * 3.0 + bias);
}

// Two nested turns of the third picture, its wave, and a third turn onto the screen.
static void DrawNested(const MultiTextures &m, int32_t scale)
{
    Fx_rotozoomTexture(Angle(), scale, 64, 64, m.work[0], m.work[1]);
    Fx_rotozoomTexture(Angle(), scale, 192, 192, m.work[1], m.work[2]);
    uint8_t w = WarpPhase(8);
    Fx_textureWarp(m.work[2], m.work[2], w, w);
    Fx_rotozoomScreen(Angle(), -65536, 160, 100, m.work[2], vgaScreen);
}

void Multi_drawFrame(MultiFrame frame, const MultiTextures &m)
{
    switch (frame) {
    case MULTI_FRAME_A: {
        int32_t scale = Fx_truncate(std::sin(double(Angle())) * -131072);
        uint8_t w = WarpPhase(8);
        Fx_textureWarp(m.work[0], m.picture, w, w);
        Fx_rotozoomScreen(Angle(), scale, 64, 64, m.work[0], vgaScreen);
        break;
    }
    case MULTI_FRAME_B: {
        int32_t scale = Fx_truncate(std::cos(double(Angle())) * -78643.2 * 2.0);
        Fx_rotozoomTexture(Angle(), scale, 64, 64, m.work[0], m.work[1]);
        uint8_t w = WarpPhase(8);
        Fx_textureWarp(m.work[1], m.work[1], w, w);
        Fx_rotozoomScreen(Angle(), 2 * scale, 192, 192, m.work[1], vgaScreen);
        break;
    }
    case MULTI_FRAME_C:
        DrawNested(m, NestedScale(-16000));
        break;
    case MULTI_FRAME_C_FADE: {
        int32_t scale = NestedScale(0);
        uint8_t w = WarpPhase(3);
        Fx_textureWarp(m.work[0], m.picture, w, w);
        DrawNested(m, scale);
        break;
    }
    }
}

// Frames until frameCount - start passes length; each frame ends with the
// palette step (if any) for that many ticks. A waiting key ends the phase
// before it draws.
static void RunPhase(MultiFrame frame, const MultiTextures &m, void (*paletteStep)(int32_t), int32_t start,
                     int32_t length)
{
    while (!Input_keyWaiting()) {
        Multi_drawFrame(frame, m);
        if (paletteStep)
            paletteStep(frameCount - start);
        if (frameCount - start > length)
            break;
    }
}

// A black screen, then the picture with its palette, copied into T0.
static uint8_t *LoadPicture(const char *name)
{
    memset(vgaScreen, 0, 64000);
    uint8_t *picture = Pcx_load(name, FX_TEXTURE_SIZE, archiveData);
    memcpy(workTextures[0], picture, FX_TEXTURE_SIZE);
    return picture;
}

static void BeginWhiteIn()
{
    Pal_whiteInBegin(32);
    frameCount = 0;
}

void Multi_run()
{
    Fx_buildWarpTables();
    MultiTextures m = {nullptr, {workTextures[0], workTextures[1], workTextures[2]}};

    uint8_t *first = LoadPicture("multi1.pcx");
    Timer_install(30000, Timer_frameTick);
    Pal_saveAndWhite();
    Music_waitPosition(5);
    m.picture = first;
    BeginWhiteIn();
    RunPhase(MULTI_FRAME_A, m, Pal_whiteInStep, 0, 32);
    RunPhase(MULTI_FRAME_A, m, nullptr, 0, 350);

    uint8_t *second = LoadPicture("multi2.pcx");
    Pal_saveAndWhite();
    m.picture = second;
    BeginWhiteIn();
    RunPhase(MULTI_FRAME_B, m, Pal_whiteInStep, 0, 32);
    RunPhase(MULTI_FRAME_B, m, nullptr, 0, 350);

    uint8_t *third = LoadPicture("multi3.pcx");
    Pal_saveAndWhite();
    m.picture = third;
    BeginWhiteIn();
    RunPhase(MULTI_FRAME_C, m, Pal_whiteInStep, 0, 31);
    RunPhase(MULTI_FRAME_C, m, nullptr, 0, 400);
    Pal_fadeOutBegin(32);
    RunPhase(MULTI_FRAME_C_FADE, m, Pal_fadeOutStep, frameCount, 31);

    free(first);
    free(second);
    free(third);
    memset(vgaScreen, 0, 64000);
    // The fade's end test can stop a step short of black, and a key skips it.
    Pal_fadeOutStep(32);
}
