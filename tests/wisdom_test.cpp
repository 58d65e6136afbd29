// The wisdom sequence and the word scene's passages on the virtual clock with
// the default archive and the second module: the column helpers, the
// passages' lengths in ticks, the four rippling pictures inside their border
// with a passage between each, and a waiting key that lets nothing be drawn.
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/video.h"
#include "effects/effects.h"
#include "effects/tunnel.h"
#include "effects/wisdom.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "scenes/word.h"
#include "testing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The cases show Fx_wrap subtracting the limit only when the value exceeds it. 359 equals the
// limit and is kept, a negative value passes through untouched, and 718 drops by one limit to 359
// rather than wrapping down to 0.
TEST(Wisdom, WrapReducesFromAboveOnly)
{
    EXPECT_EQ(Fx_wrap(365, 359), 6);
    EXPECT_EQ(Fx_wrap(359, 359), 359);
    EXPECT_EQ(Fx_wrap(-5, 359), -5);
    EXPECT_EQ(Fx_wrap(718, 359), 359);
    EXPECT_EQ(Fx_wrap(61120, 64000), 61120);
}

// Source bytes cycle through 1 to 251, so no source pixel is 0 and every copied pixel differs from
// the zeroed destination. Source column 8 must land only in destination column 311, and only on
// rows 10 to 189.
TEST(Wisdom, CopyColumnCopiesRowsTenTo189)
{
    std::vector<uint8_t> src(64000), dst(64000, 0);
    for (int i = 0; i < 64000; i++)
        src[i] = uint8_t(1 + i % 251);
    Fx_copyColumn(8, 311, src.data(), dst.data());
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            uint8_t want = x == 311 && y >= 10 && y <= 189 ? src[y * 320 + 8] : 0;
            ASSERT_EQ(dst[y * 320 + x], want) << x << "," << y;
        }
}

// The expected table in bands. 0 is at 0-19, 161-199 and 341 onward; the positive lobe rises 1, 2,
// 1 over 20-160 and the negative lobe falls -1, -2, -1 over 200-340.
TEST(Wisdom, WaveTableRunsFromMinusTwoToTwo)
{
    Wisdom_buildWaveTable();
    auto expect = [](int i) {
        if (i <= 19 || (i >= 161 && i <= 199) || i >= 341)
            return 0;
        if (i <= 42 || (i >= 138 && i <= 160))
            return 1;
        if (i <= 137)
            return 2;
        if (i <= 222 || i >= 318)
            return -1;
        return -2;
    };
    for (int i = 0; i < WISDOM_WAVE_SIZE; i++)
        EXPECT_EQ(waveTable[i], expect(i)) << i;
}

// A picture whose pixel tells its row (or its column): what the screen shows
// where says where each line came from.
TEST(Wisdom, WaveFrameShiftsRowsThenColumnsInsideTheBorder)
{
    // Runs in a child process so the video mode and globals it changes stay out of other tests.
    // Its exit status and printed output come back in r.
    ChildResult r = Test_runChild([] {
        Test_boot();
        Video_setVgaMode();
        Wisdom_buildWaveTable();
        std::vector<uint8_t> rows(64000), columns(64000), work(64000, 0);
        for (int i = 0; i < 64000; i++) {
            rows[i] = uint8_t(i / 320);
            columns[i] = uint8_t(i % 320 / 2);
        }
        // The screen starts at 255 everywhere, so any border pixel the frame writes shows up as a
        // change in the border count.
        memset(vgaScreen, 255, 64000);
        // Each pixel of the rows picture holds its row number. With phase 0, the shown value at
        // row y must be y plus the entry Fx_wrap(6 * (y - 9), 359) of the wave table.
        wavePhase = 0;
        Wisdom_waveFrame(rows.data(), work.data());
        int wrong = 0, border = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                uint8_t p = vgaScreen[y * 320 + x];
                if (x < 10 || x >= 310 || y < 10 || y >= 190)
                    border += p != 255;
                else
                    wrong += p != y + waveTable[Fx_wrap(6 * (y - 9), 359)];
            }
        printf("row10=%d row30=%d wrong=%d border=%d\n", vgaScreen[10 * 320 + 100], vgaScreen[30 * 320 + 100], wrong,
               border);
        // The columns picture holds x / 2. With phase 354, column x shifts by the entry at 354 + 6
        // * (x - 9), wrapped, so the expected value is (x + shift) / 2.
        wavePhase = 354;
        Wisdom_waveFrame(columns.data(), work.data());
        wrong = 0;
        for (int y = 10; y < 190; y++)
            for (int x = 10; x < 310; x++)
                wrong += vgaScreen[y * 320 + x] != (x + waveTable[Fx_wrap(354 + 6 * (x - 9), 359)]) / 2;
        printf("columns wrong=%d\n", wrong);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    // Row 10 uses entry 6 (0); row 30 uses entry 126 (2), so it shows row 32.
    EXPECT_NE(r.out.find("row10=10 row30=32 wrong=0 border=0\ncolumns wrong=0\n"), std::string::npos) << r.out;
}

// Boots the show, then swaps the playing music for the second module, trying three spellings of
// its path before starting it.
static void BootSecondModule()
{
    Test_bootShow(true);
    Music_stopAndFree();
    Music_loadModule({"kv33tun2.xm", "C:\\kv33tun2.xm", "c:\\kv33tun2.xm"});
    Music_play();
}

// The ticks of the last non-blank captured frame, or -1 when every captured frame is blank.
static int32_t LastTicks()
{
    std::vector<ShownFrame> &frames = Test_shownFrames();
    int32_t last = -1;
    for (const ShownFrame &f : frames)
        if (!f.blank)
            last = f.ticks;
    return last;
}

TEST(WordScene, PassagesRunTheirTicksAndEndBlack)
{
    ChildResult r = Test_runChild([] {
        BootSecondModule();
        WordScene_load();
        // Loading must leave the screen all 0 and have moved the music to position 2 or later.
        bool empty = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t p) { return p == 0; });
        printf("position=%d empty=%d\n", musicPosition >= 2, empty);
        // The three spans play one after another. Each span must draw more than 20 non-blank
        // frames (printed as 1) and finish with the DAC black.
        const float spans[3][2] = {{0, 40}, {40, 80}, {80, 120}};
        for (const auto &span : spans) {
            Test_captureShown();
            WordScene_play(span[0], span[1]);
            int drawn = 0;
            for (const ShownFrame &f : Test_shownFrames())
                drawn += !f.blank;
            printf("drawn=%d last=%d black=%d\n", drawn > 20, LastTicks(), Test_dacBlack());
        }
        Present_setCapture(nullptr);
        // Teardown must release both the world and the frame buffer.
        Scene_teardown();
        printf("released=%d\n", sceneWorld == nullptr && sceneFrameBuffer == nullptr);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("position=1 empty=1\n"), std::string::npos) << r.out;
    // (0, 40) shows t up to 72.5, about 145 ticks; the others hold one frame, about 131.
    int expect[3] = {145, 131, 131}, at = 0;
    for (int k = 0; k < 3; k++) {
        size_t line = r.out.find("drawn=", at);
        ASSERT_NE(line, std::string::npos) << r.out;
        int drawn = 0, last = 0, black = 0;
        ASSERT_EQ(sscanf(r.out.c_str() + line, "drawn=%d last=%d black=%d", &drawn, &last, &black), 3);
        EXPECT_EQ(drawn, 1) << k;
        EXPECT_EQ(black, 1) << k;
        // The last drawn tick may fall up to 3 below or 1 above the expected count.
        EXPECT_GE(last, expect[k] - 3) << k;
        EXPECT_LE(last, expect[k] + 1) << k;
        // The next search starts past this line, so each span's line is read in turn.
        at = int(line) + 1;
    }
    EXPECT_NE(r.out.find("released=1\n"), std::string::npos) << r.out;
}

// Each shown frame: a wisdom picture (the border 0, something inside it) or
// a passage (the screen is the scene's frame buffer).
static std::string kinds;
// Counts nonzero border pixels over every frame classed as a picture.
static int borderWrong;

static void WatchFrames(const uint32_t *, int width, int)
{
    // Only 320-wide frames that are not entirely black are classified.
    if (width != 320 || std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t p) { return p == 0; }))
        return;
    // A frame identical to the scene's frame buffer is a passage ('w'); any other frame is a
    // picture ('p').
    char kind = sceneFrameBuffer && memcmp(vgaScreen, sceneFrameBuffer, 64000) == 0 ? 'w' : 'p';
    if (kind == 'p')
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                borderWrong += (x < 10 || x >= 310 || y < 10 || y >= 190) && vgaScreen[y * 320 + x] != 0;
    // Runs of the same kind collapse into one letter, so four pictures with a passage between each
    // read "pwpwpwp".
    if (kinds.empty() || kinds.back() != kind)
        kinds += kind;
}

TEST(WisdomSequence, FourPicturesWithPassagesBetween)
{
    ChildResult r = Test_runChild([] {
        BootSecondModule();
        WordScene_load();
        uint32_t from = musicPosition;
        // WatchFrames sees every frame presented during the run.
        Present_setCapture(WatchFrames);
        Wisdom_run();
        Present_setCapture(nullptr);
        printf("kinds=%s border=%d black=%d positions=%u\n", kinds.c_str(), borderWrong, Test_dacBlack(),
               musicPosition - from);
        Scene_teardown();
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("kinds=pwpwpwp border=0 black=1 "), std::string::npos) << r.out;
}

TEST(WisdomSequence, AWaitingKeyDrawsNothing)
{
    ChildResult r = Test_runChild([] {
        BootSecondModule();
        WordScene_load();
        // With a key already waiting, the sequence must present no non-blank frame, leave the
        // screen 0 and the DAC black.
        Host_pressKey();
        Test_captureShown();
        Wisdom_run();
        int drawn = 0;
        for (const ShownFrame &f : Test_shownFrames())
            drawn += !f.blank;
        bool empty = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t p) { return p == 0; });
        printf("drawn=%d empty=%d black=%d\n", drawn, empty, Test_dacBlack());
        Present_setCapture(nullptr);
        Scene_teardown();
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("drawn=0 empty=1 black=1\n"), std::string::npos) << r.out;
}
