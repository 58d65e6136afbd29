// The opening scene on the virtual clock with the default archive and the
// first module: the credit pictures on their music cues, the hold that ends
// past position 3, the white-out, and a key that stops the drawing.
#include "archive/archive.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/video.h"
#include "music/timing.h"
#include "scenes/scenes.h"
#include "sys/clock.h"
#include "testing.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

// For each presented frame: the music's place and which credit picture, if
// any, lies over it (every non-zero pixel of the picture on the screen).
struct OverlaySeen {
    uint32_t position, row;
    int overlay;  // 0..3, or -1
};
static std::vector<OverlaySeen> seen;

// Step 100 of a 100-step white-out may leave a component one short of 63.
static bool DacWhite()
{
    Palette p;
    Pal_read(p);
    return std::all_of(p, p + 768, [](uint8_t v) { return v >= 62; });
}

static void WatchOverlays(const uint32_t *, int width, int)
{
    if (width != 320 || !openingPictures[0])
        return;
    int found = -1;
    for (int k = 0; k < 4 && found < 0; k++) {
        int ink = 0, covered = 0;
        for (int i = 0; i < 64000; i++) {
            if (openingPictures[k][i] == 0)
                continue;
            ink++;
            covered += vgaScreen[i] == openingPictures[k][i];
        }
        if (ink > 0 && covered == ink)
            found = k;
    }
    seen.push_back({musicPosition, musicRow, found});
}

TEST(OpeningScene, CreditPicturesFollowTheMusic)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        Present_setCapture(WatchOverlays);
        Pic_loadOpeningPictures();
        OpeningScene_load();
        OpeningScene_play();
        // Expected picture by the music's place; rows 54..63 and 118.. show none.
        int wrong = 0, shown[4] = {};
        for (const OverlaySeen &s : seen) {
            int want = -1;
            if (s.position == 2 || s.position == 3) {
                int first = s.position == 2 ? 0 : 2;
                want = s.row < 54 ? first : (s.row >= 64 && s.row < 118) ? first + 1 : -1;
            }
            // The copies still hold the poll of the frame shown.
            wrong += s.overlay != want;
            if (s.overlay >= 0)
                shown[s.overlay]++;
        }
        printf("wrong=%d shown=%d,%d,%d,%d white=%d\n%u %u\n", wrong, shown[0] > 0, shown[1] > 0,
               shown[2] > 0, shown[3] > 0, DacWhite(), musicPosition, musicRow);
        OpeningScene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    // Every credit picture came, each at its place, and the scene ended white.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "wrong=0 shown=1,1,1,1 white=1\n");
    // The hold ended at the first poll past position 3 and row 69.
    unsigned position = 0, row = 0;
    ASSERT_EQ(sscanf(r.out.c_str() + r.out.find('\n') + 1, "%u %u", &position, &row), 2);
    EXPECT_EQ(position, 4u);
    EXPECT_GE(row, 70u);
    EXPECT_LE(row, 71u);
}

TEST(OpeningScene, AHoldThatAlreadyPassedItsCueDrawsOneFrame)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        Pic_loadOpeningPictures();
        OpeningScene_load();
        Music_waitPosition(4);
        Music_waitRow(70);
        Test_captureShown();
        int64_t before = Clock_frames();
        OpeningScene_play();
        // Fade-in (64 ticks) and white-out (100 ticks) at 30 Hz, one hold frame between.
        double seconds = double(Clock_frames() - before) / CLOCK_RATE;
        printf("%d\n", seconds < (64 + 100 + 6) / 30.0);
        OpeningScene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
}

TEST(OpeningScene, AKeyWaitingDrawsNothingAndStillBeginsTheWhiteOut)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        Pic_loadOpeningPictures();
        OpeningScene_load();
        Host_pressKey();
        Test_captureShown();
        OpeningScene_play();
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank;
        // The white-out's begin leaves its increments behind: (63 - s) / 100.
        bool begun = fadeSteps[0] == float(63 - savedPalette[0]) / 100.0f;
        printf("drawn=%d black=%d begun=%d\n", drawn, Test_dacBlack(), begun);
        OpeningScene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "drawn=0 black=1 begun=1\n");
}
