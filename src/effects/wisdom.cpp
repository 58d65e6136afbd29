// The wisdom sequence: four pictures, each rippling as a sine wave runs down
// its rows and across its columns, fading in, holding and fading out, with a
// passage of the word scene between one picture and the next. The picture is
// drawn straight onto the screen inside a 10-pixel border of colour 0.
#include "effects.h"
#include "wisdom.h"
#include "tunnel.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/input.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/timing.h"
#include "scenes/word.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

constexpr int WISDOM_WIDTH = 320, WISDOM_PIXELS = 64000;
constexpr int WISDOM_TOP = 10, WISDOM_BOTTOM = 189, WISDOM_LEFT = 10, WISDOM_RIGHT = 309;

int16_t waveTable[WISDOM_WAVE_SIZE];
// Rows 10..189 of the rippled rows; held for the whole run, like the other effects' buffers.
static uint8_t wisdomWork[WISDOM_PIXELS];

void Wisdom_buildWaveTable()
{
    for (int i = 0; i < WISDOM_WAVE_SIZE; i++) {
        double s = 127.0 * std::sin(i * (1.0 / 180) * 3.141592654);
        int nearest = int(s >= 0 ? s + 0.5 : s - 0.5);
        waveTable[i] = int16_t(3 * nearest * 0.0078125);
    }
}

// Sources stay within rows 8..191 and columns 8..311 of the picture.
void Wisdom_waveFrame(const uint8_t *picture, uint8_t *work)
{
    int32_t p = wavePhase;
    for (int r = WISDOM_TOP; r <= WISDOM_BOTTOM; r++) {
        p += 6;
        int d = waveTable[Fx_wrap(p, 359)];
        memcpy(work + r * WISDOM_WIDTH, picture + Fx_wrap((r + d) * WISDOM_WIDTH, WISDOM_PIXELS), WISDOM_WIDTH);
    }
    p = wavePhase;
    for (int c = WISDOM_LEFT; c <= WISDOM_RIGHT; c++) {
        p += 6;
        int d = waveTable[Fx_wrap(p, 359)];
        Fx_copyColumn(c + d, c, work, vgaScreen);
    }
}

// Fade-in until tick fadeEnd, hold until tick holdEnd (both counted from the
// picture's start), then a fade-out of 140 ticks while the wave runs on.
static void Wisdom_showPicture(const uint8_t *picture, uint8_t *work, int32_t fadeEnd, int32_t holdEnd)
{
    while (!Input_keyWaiting()) {
        Wisdom_waveFrame(picture, work);
        Pal_fadeInStep(frameCount);
        if (frameCount > fadeEnd)
            break;
    }
    while (!Input_keyWaiting()) {
        Wisdom_waveFrame(picture, work);
        if (frameCount > holdEnd)
            break;
    }
    Pal_fadeOutBegin(140);
    frameCount = 0;
    while (!Input_keyWaiting()) {
        Wisdom_waveFrame(picture, work);
        Pal_fadeOutStep(frameCount);
        if (frameCount > 140)
            break;
    }
}

// Clears the screen and puts up the next picture, black, ready to fade in.
static uint8_t *Wisdom_loadPicture(const char *name, uint8_t *previous, float fadeSteps)
{
    Timer_install(70000, Timer_frameTickWave6);
    memset(vgaScreen, 0, WISDOM_PIXELS);
    free(previous);
    uint8_t *picture = Pcx_load(name, WISDOM_PIXELS, archiveData);
    Pal_saveAndBlack();
    Pal_fadeInBegin(fadeSteps);
    frameCount = 0;
    wavePhase = 0;
    return picture;
}

void Wisdom_run()
{
    Wisdom_buildWaveTable();
    uint8_t *work = wisdomWork;
    memset(work, 0, WISDOM_PIXELS);
    uint8_t *picture = Wisdom_loadPicture("wisdom1.pcx", nullptr, 210);
    Wisdom_showPicture(picture, work, 210, 400);
    WordScene_play(0, 40);
    picture = Wisdom_loadPicture("wisdom2.pcx", picture, 140);
    Wisdom_showPicture(picture, work, 140, 400);
    WordScene_play(40, 80);
    picture = Wisdom_loadPicture("wisdom3.pcx", picture, 140);
    Wisdom_showPicture(picture, work, 140, 400);
    WordScene_play(80, 120);
    picture = Wisdom_loadPicture("wisdom4.pcx", picture, 140);
    Wisdom_showPicture(picture, work, 140, 200);
    free(picture);
}
