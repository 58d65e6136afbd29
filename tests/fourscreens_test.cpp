// The four-screens scene on the virtual clock with the default archive and
// the first module: the load waits for its cue, the playback writes its
// screens (the turning picture, its copy, the ripple, the still picture),
// fades in from step 70, holds to tick 2750 and fades out; a waiting key
// stops the drawing.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/host/host.h"
#include "display/palette.h"
#include "effects/fx.h"
#include "effects/plasma.h"
#include "music/timing.h"
#include "scenes/material.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

enum { GLASS = 3, GRANITE = 4, PAT0003 = 5, SILVER = 6 };

static bool AllZero(const uint8_t *p)
{
    return std::all_of(p, p + TEXTURE_PIXELS, [](uint8_t v) { return v == 0; });
}

// The phase p (0..255) whose ripple of the source the texture holds, or -1.
static int RipplePhase(const uint8_t *texture, const uint8_t *source)
{
    for (int p = 0; p < 256; p++) {
        bool same = true;
        for (int j = 0; j < 256 && same; j++)
            for (int i = 0; i < 256 && same; i++)
                same = texture[j * 256 + i] == source[uint8_t(p + plasmaSin[j]) * 256 + uint8_t(p + plasmaCos[i])];
        if (same)
            return p;
    }
    return -1;
}

TEST(FourScreensScene, ScreensShowTheirPicturesThroughFadeInHoldAndFadeOut)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        FourScreensScene_load();
        printf("cue=%d\n", musicPosition > 24 || (musicPosition == 24 && musicRow >= 74));
        printf("silver-blank=%d\n", AllZero(materialPixels[SILVER]));
        Test_captureShown();
        FourScreensScene_play();

        const std::vector<ShownFrame> &shown = Test_shownFrames();
        // Before the first frame the screen shows the mode switch's blank.
        auto first = std::find_if(shown.begin(), shown.end(), [](const ShownFrame &s) { return !s.blank; });
        std::set<uint64_t> distinct;
        int blank = 0;
        for (auto s = first; s != shown.end(); ++s) {
            blank += s->blank;
            distinct.insert(s->hash);
        }
        printf("first>=70=%d last>2878=%d blank=%d moving=%d black=%d\n", first != shown.end() && first->ticks >= 70,
               shown.back().ticks > 2750 + 128, blank, distinct.size() > 500, Test_dacBlack());

        // The screens as the last frame left them.
        uint8_t *source = Pcx_loadNoPalette("ape.pcx", TEXTURE_PIXELS, archiveData);
        uint8_t *etv = Pcx_loadNoPalette("etv.pcx", TEXTURE_PIXELS, archiveData);
        printf("glass=granite=%d\n", memcmp(materialPixels[GLASS], materialPixels[GRANITE], TEXTURE_PIXELS) == 0);
        int p = RipplePhase(materialPixels[PAT0003], source);
        // The turning screen of the same frame: its count f is p mod 256, past the hold.
        bool turned = false;
        std::vector<uint8_t> expected(TEXTURE_PIXELS);
        for (int f = 2751; f < 3200 && !turned && p >= 0; f++) {
            if (f % 256 != p)
                continue;
            float a = float(f * 0.01);
            Fx_rotozoomTexture(a, Fx_truncate(-327680 * std::cos(double(a))), 64, 64, source, expected.data());
            turned = memcmp(expected.data(), materialPixels[GRANITE], TEXTURE_PIXELS) == 0;
        }
        printf("ripple=%d turned=%d\n", p >= 0, turned);
        // The still screen: "etv.pcx" with its ink in the world's brightest colour.
        Scene_uploadWorldPalette();
        uint8_t brightest = Pal_brightestIndex();
        int wrong = 0;
        for (int i = 0; i < TEXTURE_PIXELS; i++)
            wrong += materialPixels[SILVER][i] != (etv[i] == 215 ? brightest : etv[i]);
        printf("silver-wrong=%d\n", wrong);
        free(source);
        free(etv);
        FourScreensScene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "cue=1\nsilver-blank=1\nfirst>=70=1 last>2878=1 blank=0 moving=1 black=1\n"
                     "glass=granite=1\nripple=1 turned=1\nsilver-wrong=0\n");
}

TEST(FourScreensScene, AKeyWaitingDrawsNothing)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        FourScreensScene_load();
        Host_pressKey();
        Test_captureShown();
        FourScreensScene_play();
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank;
        printf("drawn=%d black=%d turning-blank=%d\n", drawn, Test_dacBlack(), AllZero(materialPixels[GRANITE]));
        FourScreensScene_teardown();
        printf("released=%d\n", sceneWorld == nullptr);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "drawn=0 black=1 turning-blank=1\nreleased=1\n");
}
