// The credits: the glow pass, the layout of the text, and the part on the
// virtual clock over the closing scene, ended by a key.
#include "archive/archive.h"
#include "display/host/clock.h"
#include "display/host/host.h"
#include "display/palette.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "testing.h"
#include "text/credits.h"
#include "text/font.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include <vector>

TEST(CreditsGlow, ALoneBlockGrowsItsHalo)
{
    std::vector<uint8_t> canvas(size_t(CREDITS_WIDTH) * CREDITS_ROWS, 0);
    const int r = 100, c = 50;
    for (int y : {r, r + 1})
        for (int x : {c, c + 1})
            canvas[y * CREDITS_WIDTH + x] = 255;
    Credits_glow(canvas.data());
    struct Row {
        int y, firstColumn;
        std::vector<int> values;
    } rows[] = {
        {r - 1, c, {62, 78, 18, 3}},
        {r, c - 1, {62, 205, 177, 43, 9, 1}},
        {r + 1, c - 1, {62, 142, 98, 23, 4}},
    };
    int nonZero = 0;
    for (uint8_t v : canvas)
        nonZero += v != 0;
    int expected = 0;
    for (const Row &row : rows) {
        for (size_t i = 0; i < row.values.size(); i++)
            EXPECT_EQ(canvas[row.y * CREDITS_WIDTH + row.firstColumn + int(i)], row.values[i])
                << "row " << row.y << " column " << row.firstColumn + int(i);
        expected += int(row.values.size());
    }
    EXPECT_EQ(nonZero, expected);  // everything else stays 0
}

TEST(CreditsText, LinesSitWhereTheLayoutPutsThem)
{
    // Lines of a block are 20 rows apart; these are the other gaps, in order.
    std::vector<int> gaps;
    for (int i = 1; i < CREDITS_LINE_COUNT; i++)
        if (creditLines[i].y - creditLines[i - 1].y != 20)
            gaps.push_back(creditLines[i].y - creditLines[i - 1].y);
    EXPECT_EQ(gaps, (std::vector<int>{240, 30, 40, 40, 30, 230, 200, 200, 380, 140, 200}));
    EXPECT_EQ(creditLines[0].y, 200);
    EXPECT_EQ(creditLines[CREDITS_LINE_COUNT - 1].y + 27, 4037);
    EXPECT_STREQ(creditLines[3].text, "Credits for this demo goes to:");
    // The signature under the one greeting: its leading spaces move it right.
    const CreditLine *signature = std::find_if(creditLines, creditLines + CREDITS_LINE_COUNT,
                                               [](const CreditLine &l) { return l.y == 3530; });
    EXPECT_EQ(std::string(signature->text).rfind("        -", 0), 0u);
    // Every line fits the canvas's width.
    for (const CreditLine &line : creditLines) {
        int width = 0;
        for (const char *c = line.text; *c; c++)
            width += Font_advance(uint8_t(*c));
        EXPECT_LE(width, CREDITS_WIDTH) << line.text;
    }
}

// The closing scene loaded with the third module playing, as the show has it.
static void BootClosing()
{
    Test_bootShow(true);
    Music_stopAndFree();
    Music_loadModule({"today.xm", "C:\\today.xm", "c:\\today.xm"});
    Music_play();
    ClosingScene_load();
}

TEST(CreditsPart, AKeyEndsTheScrollAndTheTextFadesOutScrolling)
{
    ChildResult r = Test_runChild([] {
        BootClosing();
        Host_setKeyAt(Clock_seconds() + 20);
        Test_captureShown();
        Credits_run();
        // The key comes 20 s (600 ticks) in: fade-in and scroll; then 128 ticks of fade-out.
        int32_t ticks = frameCount;
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank;
        printf("ticks=%d drawn=%d black=%d\n", ticks >= 725 && ticks <= 730, drawn > 500, Test_dacBlack());
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ticks=1 drawn=1 black=1\n");
}

TEST(CreditsPart, AKeyWaitingFromTheStartStillFadesOut)
{
    ChildResult r = Test_runChild([] {
        BootClosing();
        Host_pressKey();
        int64_t before = Clock_frames();
        Credits_run();
        double seconds = double(Clock_frames() - before) / CLOCK_RATE;
        printf("fade=%d black=%d\n", seconds >= 128 / 30.0 && seconds < 130 / 30.0, Test_dacBlack());
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "fade=1 black=1\n");
}
