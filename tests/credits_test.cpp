// The credits: the glow pass, the layout of the text, and the part on the
// virtual clock over the closing scene, ended by a key; and the text's
// contrast over the default closing scene.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "content/scenes/closing.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "sys/clock.h"
#include "sys/trace.h"
#include "testing.h"
#include "text/credits.h"
#include "text/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Every line the layout quotes, at its row; where a line begins with a
// name of its own, the quoted rest ends it (or, for the signature, starts it).
TEST(CreditsText, QuotedLinesAtTheirRows)
{
    enum Match { WHOLE, ENDS, STARTS };
    struct Case {
        int row;
        Match match;
        const char *text;
    };
    const Case cases[] = {
        {200, WHOLE, "You have been watching an"},
        {220, WHOLE, "I M R A"},
        {240, WHOLE, "production"},
        {480, WHOLE, "Credits for this demo goes to:"},
        {510, WHOLE, "Code:"},
        {570, WHOLE, "Succesfully composed music:"},
        {650, WHOLE, "3D-stuff & GfX:"},
        {780, WHOLE, "Special guest-credit"},
        {820, WHOLE, "for her appearance in"},
        {840, WHOLE, "this prod"},
        {1070, WHOLE, "IMRA says hi to everyone"},
        {1090, WHOLE, "at KV33. Sorry if you"},
        {1110, WHOLE, "weren't greeted in the"},
        {1130, WHOLE, "demo...."},
        {1330, ENDS, " says hi & thnx to:"},
        {1590, ENDS, " also says: Those"},
        {1610, WHOLE, "mirrors were fake, but"},
        {1630, WHOLE, "I suppose you noticed.."},
        {1830, ENDS, " greets"},
        {2830, WHOLE, "everyone who stood in"},
        {2850, WHOLE, "line for something for"},
        {2870, WHOLE, "more than 1 hour at"},
        {2890, WHOLE, "kv33"},
        {2910, WHOLE, "& everyone i forgot"},
        {3290, ENDS, " says hi to "},
        {3450, ENDS, " greets:"},
        {3470, WHOLE, "Greetings?"},
        {3490, WHOLE, "I've got just one, to"},
        {3530, STARTS, "        -"},
        {3730, ENDS, " greets:"},
        {3750, ENDS, ":"},
    };
    for (const Case &c : cases) {
        const CreditLine *line = std::find_if(creditLines, creditLines + CREDITS_LINE_COUNT,
                                              [&](const CreditLine &l) { return l.y == c.row; });
        ASSERT_NE(line, creditLines + CREDITS_LINE_COUNT) << c.row;
        std::string text = line->text;
        if (c.match == WHOLE) {
            EXPECT_EQ(text, c.text) << c.row;
        } else if (c.match == ENDS) {
            EXPECT_TRUE(text.size() > strlen(c.text) && text.ends_with(c.text)) << c.row << " " << text;
        } else {
            EXPECT_TRUE(text.starts_with(c.text)) << c.row << " " << text;
        }
    }
    // The 49 greeted names are lower case; two are channels beginning with '#'.
    int channels = 0;
    for (const CreditLine &l : creditLines) {
        if (l.y < 1850 || l.y > 2810)
            continue;
        channels += l.text[0] == '#';
        for (const char *c = l.text; *c; c++)
            EXPECT_FALSE(*c >= 'A' && *c <= 'Z') << l.text;
    }
    EXPECT_EQ(channels, 2);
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

// Canvas row R shows on screen row R - top, top = ticks since the scroll
// began, one row a tick: every shown frame from the scroll's start to the
// end of the fade-out is the canvas window at top over the scene.
static std::vector<uint8_t> expectedCanvas;
static int32_t frameTicks, scrollStart = -1;
static int framesChecked, pixelsWrong;

static void FollowCredits(const char *what, double value)
{
    if (strcmp(what, "frame time") == 0)
        frameTicks = int32_t(value);
    else if (strcmp(what, "fade-in step") == 0 && value > 128)
        scrollStart = int32_t(value);  // the last fade-in frame's count
}

static void CheckWindow(const uint32_t *, int width, int)
{
    if (width != 320 || scrollStart < 0)
        return;
    int32_t top = frameTicks - scrollStart;
    for (int i = 0; i < 64000; i++) {
        uint8_t text = expectedCanvas[size_t(top) * CREDITS_WIDTH + i];
        pixelsWrong += vgaScreen[i] != (text ? text : sceneFrameBuffer[i]);
    }
    framesChecked++;
}

TEST(CreditsPart, CanvasRowsScrollUpOneRowATick)
{
    ChildResult r = Test_runChild([] {
        BootClosing();
        expectedCanvas.assign(size_t(CREDITS_WIDTH) * CREDITS_ROWS, 0);
        uint8_t colour = Pal_brightestIndex();
        for (const CreditLine &line : creditLines)
            Font_drawText(line.text, 0, line.y, expectedCanvas.data(), colour, CREDITS_WIDTH);
        Credits_glow(expectedCanvas.data());
        Trace_setProbe(FollowCredits);
        Present_setCapture(CheckWindow);
        Host_setKeyAt(Clock_seconds() + 40);
        Credits_run();
        // 40 s at 30 ticks: about 1070 ticks of scroll, then 128 of fade-out.
        printf("scrollStart=%d top=%d frames=%d wrong=%d\n", scrollStart, frameTicks - scrollStart > 1150,
               framesChecked > 2000, pixelsWrong);
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "scrollStart=129 top=1 frames=1 wrong=0\n");
}

// Relative luminance of a six-bit palette entry, as for the contrast of text on screens.
static double Luminance(const uint8_t *rgb)
{
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; k++) {
        double c = rgb[k] / 63.0;
        sum += weight[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// Every line of the credits, drawn in the closing world's brightest entry and
// softened as the part does it, laid over frames of the default closing scene
// across its loop: its strokes against everything else near them (the glow's
// halo and the scene) reach a contrast of 4.5 : 1 in the mean.
TEST(CreditsText, EveryLineReadsOverTheDefaultClosingScene)
{
    std::string pcx = Test_readFile(AUBADE_BUILD_DIR "/content-out/hule2.pcx");
    ASSERT_GT(pcx.size(), 128u + 768u);
    TestSceneWorld scene = Test_compileSceneWorld(TdsWriter_build(Scenes_buildClosing()), {"APE"});
    ASSERT_EQ(Kit_setViewport(scene.world, 0, 319, 0, 199, 320), 0);
    // The only texture: the world keeps its indices and palette.
    ASSERT_TRUE(Pcx_decode((const uint8_t *)pcx.data(), int32_t(pcx.size()), scene.textures[0], 65536));
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; i++)
        palette[i] = uint8_t(pcx[pcx.size() - 768 + i]) >> 2;
    int brightest = 0;
    auto sum = [&](int i) { return palette[i * 3] + palette[i * 3 + 1] + palette[i * 3 + 2]; };
    for (int i = 0; i < 256; i++)
        if (sum(i) > sum(brightest))
            brightest = i;
    std::vector<uint8_t> canvas(size_t(CREDITS_WIDTH) * CREDITS_ROWS, 0);
    for (const CreditLine &line : creditLines)
        Font_drawText(line.text, 0, line.y, canvas.data(), uint8_t(brightest), CREDITS_WIDTH);
    const std::vector<uint8_t> strokes = canvas;
    Credits_glow(canvas.data());

    double worst = 1e9;
    std::string worstLine;
    std::vector<uint8_t> frame(64000);
    for (int t = 0; t < CLOSING_FRAMES; t += 300) {
        Kit_setKeyframerTime(scene.root, float(t));
        Kit_updateHierarchy(scene.root);
        Kit_beginFrame(scene.world);
        Kit_renderWorld(scene.world, frame.data());  // the scene covers every pixel
        Kit_endFrame(scene.world);
        for (const CreditLine &line : creditLines) {
            const int top = 86;  // the screen row of the line's cell
            double text = 0, back = 0;
            int textCount = 0, backCount = 0;
            for (int y = 0; y < 28; y++)
                for (int x = 0; x < CREDITS_WIDTH; x++) {
                    size_t c = size_t(line.y + y) * CREDITS_WIDTH + x;
                    int shown = canvas[c] ? canvas[c] : frame[(top + y) * 320 + x];
                    bool near = false;  // within three pixels of a stroke along the row
                    for (int d = -3; d <= 3 && !near; d++)
                        near = x + d >= 0 && x + d < CREDITS_WIDTH && strokes[c + d];
                    if (strokes[c])
                        text += Luminance(&palette[shown * 3]), textCount++;
                    else if (near)
                        back += Luminance(&palette[shown * 3]), backCount++;
                }
            if (!textCount)
                continue;  // a line whose characters have no glyphs
            double contrast = (text / textCount + 0.05) / (back / backCount + 0.05);
            if (contrast < worst)
                worst = contrast, worstLine = line.text;
        }
    }
    EXPECT_GE(worst, 4.5) << "\"" << worstLine << "\" at " << worst << " : 1";
    Test_freeSceneWorld(scene);
}
