// The greetings scene on the virtual clock with the default archive and the
// first module: the mirror that shows the frame before, the five greetings in
// their stretches of animation time, the fade-out and the cleared screen, and
// a key that stops the drawing.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/timing.h"
#include "scenes/material.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "sys/trace.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// What each presented 320 x 200 frame showed.
struct GreetingSeen {
    int32_t count;     // frameCount when it was shown
    double time;       // the frame's animation time t
    int greeting;      // 0..4 whose text lies over it, or -1
    int mirrorWrong;   // texels of "COPPER" that differ from the frame shown before
    bool copperBlank;  // every texel of "COPPER" 0
    uint64_t copper;   // a hash of "COPPER"
};
static std::vector<GreetingSeen> seen;
static uint8_t *texts[5];              // the pictures as decoded: 0 is text, 255 clear
static uint8_t brightest;              // the text's colour once the load recoloured it
static std::vector<uint8_t> previous;  // the screen shown before
static bool textUnder[64000];          // where its text lay
static double frameTime;               // t of the frame drawn last

static void KeepFrameTime(const char *what, double value)
{
    if (strncmp(what, "frame time", 10) == 0)  // cleared or not
        frameTime = value;
}

static void WatchFrames(const uint32_t *, int width, int)
{
    if (width != 320 || !dynamicTexture || std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t p) { return p == 0; }))
        return;
    GreetingSeen s = {frameCount, frameTime, -1, 0, true, 1469598103934665603ull};
    for (int k = 0; k < 5 && s.greeting < 0; k++) {
        int ink = 0, covered = 0;
        for (int i = 0; i < 64000; i++)
            if (texts[k][i] == 0) {
                ink++;
                covered += vgaScreen[i] == brightest;
            }
        if (ink > 0 && covered == ink)
            s.greeting = k;
    }
    // The mirror is made from the frame buffer, which the text never reaches:
    // texels from under the last frame's text are not compared.
    for (int i = 0; i < 65536; i++) {
        s.copperBlank &= dynamicTexture[i] == 0;
        s.copper = (s.copper ^ dynamicTexture[i]) * 1099511628211ull;
        uint16_t from = resampleTable[i];
        if (!previous.empty() && !textUnder[from] && dynamicTexture[i] != previous[from])
            s.mirrorWrong++;
    }
    previous.assign(vgaScreen, vgaScreen + 64000);
    for (int i = 0; i < 64000; i++)
        textUnder[i] = s.greeting >= 0 && texts[s.greeting][i] != 255;  // the text and its rim
    seen.push_back(s);
}

static void LoadTexts()
{
    static const char *names[5] = {"greet1.pcx", "greet2.pcx", "greet3.pcx", "greet4.pcx", "greet5.pcx"};
    for (int k = 0; k < 5; k++)
        texts[k] = Pcx_loadNoPalette(names[k], 64000, archiveData);
}

TEST(GreetingsScene, MirrorGreetingsFadeAndClearedScreen)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        LoadTexts();
        GreetingsScene_load();
        // The text takes the brightest entry of the world's palette, which
        // the kit keeps off 255, the pictures' transparent index.
        brightest = Pal_brightestIndex();
        printf("position=%u transparent=%d\n", musicPosition, brightest == 255);
        Present_setCapture(WatchFrames);
        Trace_setProbe(KeepFrameTime);
        GreetingsScene_play();
        Present_setCapture(nullptr);
        // Each greeting seen exactly while the frame's t lies strictly
        // inside its stretch, and only in the hold.
        int wrong = 0, shown[5] = {}, mirrorWrong = 0;
        for (size_t n = 0; n < seen.size(); n++) {
            const GreetingSeen &s = seen[n];
            double t = s.time;
            int expected = -1;
            for (int k = 0; k < 5; k++)
                if (t > 350 + 260 * k && t < 480 + 260 * k)
                    expected = k;
            wrong += s.greeting != expected;
            if (s.greeting >= 0)
                shown[s.greeting]++;
            // In the fade-out the mirror keeps the hold's last image.
            if (t <= 1730)
                mirrorWrong += s.mirrorWrong;
            else if (t > 1732 && n > 0 && s.copper != seen[n - 1].copper)
                mirrorWrong++;
        }
        bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t p) { return p == 0; });
        printf("wrong=%d shown=%d,%d,%d,%d,%d firstBlank=%d mirror=%d clear=%d black=%d\n", wrong, shown[0] > 0,
               shown[1] > 0, shown[2] > 0, shown[3] > 0, shown[4] > 0, !seen.empty() && seen[0].copperBlank,
               mirrorWrong, clear, Test_dacBlack());
        printf("frames=%zu last=%d\n", seen.size(), seen.empty() ? 0 : seen.back().count);
        GreetingsScene_teardown();
        printf("released=%d\n", resampleTable == nullptr && dynamicTexture == nullptr && sceneWorld == nullptr);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("position=11 transparent=0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrong=0 shown=1,1,1,1,1 firstBlank=1 mirror=0 clear=1 black=1\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("released=1\n"), std::string::npos) << r.out;
    // The hold and fade-out take t to 1730 + 64, about 2392 ticks.
    int frames = 0, last = 0;
    size_t at = r.out.find("frames=");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(sscanf(r.out.c_str() + at, "frames=%d last=%d", &frames, &last), 2);
    EXPECT_GT(last, 2380);
    EXPECT_LT(last, 2400);
}

TEST(GreetingsScene, AKeyWaitingDrawsNothingAndClearsTheScreen)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        GreetingsScene_load();
        memset(vgaScreen, 7, 64000);  // something for the playback to clear
        Host_pressKey();
        Test_captureShown();
        GreetingsScene_play();
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank && s.distinct > 1;
        bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t p) { return p == 0; });
        printf("drawn=%d clear=%d\n", drawn, clear);
        GreetingsScene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "drawn=0 clear=1\n");
}
