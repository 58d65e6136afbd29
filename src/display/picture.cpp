// The picture screens: switch to 640 x 480, decode the picture with its
// palette, hide it behind a black palette, show it and fade it in on the
// timer. The scene loaders hold it and fade it out; the closing picture
// fades itself out on its music cue.
#include "picture.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "music/timing.h"
#include "palette.h"
#include "video.h"

#include <cstdlib>

uint8_t *openingPictures[4];

struct PictureScreen {
    const char *entry;
    uint32_t rate;      // thousandths of a hertz
    float steps;        // n of the fade-in
    int32_t endCount;   // the fade-in loop ends once frameCount reaches this
};

static void FadeInLoop(int32_t endCount)
{
    frameCount = 0;
    do
        Pal_fadeInStep(frameCount);
    while (frameCount < endCount);
}

// Steps 1 to 6; the caller waits for its cue (if any) and runs the loop.
static void ShowPicture(const PictureScreen &s)
{
    Timer_install(s.rate, Timer_frameTick);
    Video_setLfbMode(640, 480);
    uint8_t *pixels = Pcx_load(s.entry, 640 * 480, archiveData);
    Pal_saveAndBlack();
    Video_showPicture(pixels, 640, 480);
    free(pixels);
    Pal_fadeInBegin(s.steps);
}

static void ShowAndFadeIn(const PictureScreen &s)
{
    ShowPicture(s);
    FadeInLoop(s.endCount);
}

void Pic_showPlaque() { ShowAndFadeIn({"plaque.pcx", 40000, 64, 64}); }
void Pic_showBoi2() { ShowAndFadeIn({"boi2.pcx", 30000, 45, 45}); }
void Pic_showFourScreens() { ShowAndFadeIn({"4screenp.pcx", 30000, 32, 32}); }
void Pic_showBigPizza() { ShowAndFadeIn({"bigpizza.pcx", 30000, 64, 64}); }

void Pic_showChapel()
{
    // The chapel waits for its row whatever the position, and its loop runs
    // one step past n, so it ends in its exact colours.
    ShowPicture({"chapel.pcx", 30000, 150, 151});
    Music_waitRow(80);
    FadeInLoop(151);
}

void Pic_showTheEnd()
{
    ShowPicture({"theend.pcx", 32000, 16, 16});
    Music_waitPosition(30);
    FadeInLoop(16);
    Pal_fadeOutBegin(16);
    Music_waitPosition(30);
    Music_waitRow(16);
    frameCount = 0;
    do
        Pal_fadeOutStep(frameCount);
    while (frameCount < 17);
}

void Pic_loadOpeningPictures()
{
    static const char *const names[4] = {"code.pcx", "gfx1.pcx", "gfx2.pcx", "music.pcx"};
    for (int i = 0; i < 4; i++)
        openingPictures[i] = Pcx_loadNoPalette(names[i], 64000, archiveData);
}
