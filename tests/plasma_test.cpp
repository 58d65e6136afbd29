// The plasma: its tables, the row and column rules of the five renderers,
// the length of a fade-out, and the whole part on the virtual clock with the
// show's archive and first module, with and without a key waiting.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/palette.h"
#include "display/video.h"
#include "effects/effects.h"
#include "effects/plasma.h"
#include "music/music.h"
#include "music/timing.h"
#include "sys/clock.h"
#include "sys/trace.h"
#include "testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <vector>

TEST(PlasmaTables, CosineAndTwoSinePeriods)
{
    Plasma_buildTables();
    struct Case {
        const uint8_t *table;
        int i, value;
    } cases[] = {
        {plasmaCos, 0, 254}, {plasmaCos, 1, 254}, {plasmaCos, 2, 254}, {plasmaCos, 63, 127},
        {plasmaCos, 127, 0}, {plasmaCos, 255, 254}, {plasmaSin, 31, 254}, {plasmaSin, 95, 0},
        {plasmaSin, 159, 254}, {plasmaSin, 255, 127},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.table[c.i], c.value) << (c.table == plasmaCos ? "cos " : "sin ") << c.i;
    for (int i = 0; i < 256; i++) {
        EXPECT_LE(plasmaCos[i], 254);
        EXPECT_LE(plasmaSin[i], 254);
    }
}

// Each renderer against its rule, read back through textures whose texels
// name their own row and their own column.
TEST(PlasmaRenderers, FollowTheirRowAndColumnRules)
{
    Plasma_buildTables();
    typedef int (*Rule)(int y, int x, int p, int q);  // x is the screen column mod 256
    struct Case {
        const char *what;
        PlasmaRenderer draw;
        Rule row, column;
    } cases[] = {
        {"cos", Plasma_drawCosWarp, [](int y, int, int, int q) { return plasmaCos[y] + plasmaCos[q]; },
         [](int, int x, int p, int) { return plasmaCos[x] + plasmaCos[p]; }},
        {"cos-sin", Plasma_drawCosSinWarp, [](int y, int, int, int q) { return plasmaSin[y] + plasmaSin[q]; },
         [](int, int x, int p, int) { return plasmaCos[x] + plasmaCos[p]; }},
        {"offset", Plasma_drawOffsetWarp, [](int y, int, int, int q) { return plasmaSin[y] + q; },
         [](int, int x, int p, int) { return plasmaCos[x] + p; }},
        {"column", Plasma_drawColumnWarp, [](int y, int, int, int) { return y; },
         [](int, int x, int p, int) { return plasmaCos[x] + plasmaCos[p]; }},
        {"row", Plasma_drawRowWarp, [](int y, int, int, int q) { return plasmaCos[y] + plasmaCos[q]; },
         [](int, int x, int, int) { return x; }},
    };
    std::vector<uint8_t> rows(65536), columns(65536), screen(64000);
    for (int i = 0; i < 65536; i++) {
        rows[i] = uint8_t(i >> 8);
        columns[i] = uint8_t(i);
    }
    for (const Case &c : cases)
        for (auto [p, q] : {std::pair{0, 0}, {1, 2}, {200, 37}, {255, 255}}) {
            c.draw(screen.data(), rows.data(), uint8_t(p), uint8_t(q));
            for (int y = 0; y < 200; y++)
                for (int x = 0; x < 320; x++)
                    ASSERT_EQ(screen[y * 320 + x], uint8_t(c.row(y, x & 255, p, q)))
                        << c.what << " p=" << p << " q=" << q << " at " << x << "," << y;
            c.draw(screen.data(), columns.data(), uint8_t(p), uint8_t(q));
            for (int y = 0; y < 200; y++)
                for (int x = 0; x < 320; x++)
                    ASSERT_EQ(screen[y * 320 + x], uint8_t(c.column(y, x & 255, p, q)))
                        << c.what << " p=" << p << " q=" << q << " at " << x << "," << y;
        }
}

TEST(PlasmaRenderers, RightEdgeRepeatsTheLeftAndColumnWarpKeepsRows)
{
    Plasma_buildTables();
    std::vector<uint8_t> texture(65536), screen(64000);
    for (int i = 0; i < 65536; i++)
        texture[i] = uint8_t(i * 2654435761u >> 24);
    for (const PlasmaPicture &pic : plasmaPictures) {
        pic.draw(screen.data(), texture.data(), 99, 3);
        for (int y = 0; y < 200; y++)
            ASSERT_EQ(memcmp(&screen[y * 320 + 256], &screen[y * 320], 64), 0) << pic.name << " row " << y;
    }
    // p = q = 0: texture row y on screen row y, columns through plasmaCos[x] + 254.
    Plasma_drawColumnWarp(screen.data(), texture.data(), 0, 0);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(screen[y * 320 + x], texture[y * 256 + uint8_t(plasmaCos[x & 255] + 254)]) << x << "," << y;
}

TEST(PlasmaPart, FadeOutFromTick150EndsAt183)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(false);
        Plasma_buildTables();
        Timer_install(30000, Timer_frameTickWave6);
        std::vector<uint8_t> texture(65536, 5);
        memset(savedPalette, 63, sizeof savedPalette);
        frameCount = 150;
        PlasmaPlay play = {&plasmaPictures[0], texture.data(), 0, 0};
        Plasma_fadeOut(&play);
        printf("ended=%d p=%d q=%d black=%d\n", int(frameCount), play.p, play.q, Test_dacBlack());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    // 183 - 150 = 33 > 32; the phases of the next frame come from 183.
    EXPECT_EQ(r.out, "ended=183 p=183 q=110 black=1\n");
}

TEST(PlasmaPart, KeyWaitingRunsThePicturesThroughUndrawn)
{
    ScratchDir dir;
    ChildResult r = Test_runChild([&] {
        Test_bootShow(true);
        Trace_open(dir.file("trace").c_str());
        Host_pressKey();
        Test_captureShown();
        Plasma_run();
        Present_setCapture(nullptr);
        printf("end=%.4f\n", Clock_seconds());
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank;
        printf("frames=%d drawn=%d black=%d\n", int(Test_shownFrames().size()), drawn, Test_dacBlack());
        // The last picture was loaded: its palette is the one saved.
        Palette saved;
        memcpy(saved, savedPalette, sizeof saved);
        free(Pcx_load("plasma7.pcx", 65536, archiveData));
        Palette dac;
        Pal_read(dac);
        printf("lastPictureSaved=%d\n", memcmp(saved, dac, sizeof dac) == 0);
        Trace_close();
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("drawn=0 black=1\nlastPictureSaved=1\n"), std::string::npos) << r.out;
    // The music waits still run to their cue; after them the five pictures
    // take no more than a few presented frames.
    std::string trace = Test_readFile(dir.file("trace"));
    size_t cue = trace.find(" wait row>=64 end");
    ASSERT_NE(cue, std::string::npos) << trace;
    double cueAt = atof(trace.c_str() + trace.rfind('\n', cue) + 1);
    double endAt = atof(r.out.c_str() + r.out.find("end=") + 4);
    EXPECT_GT(cueAt, 1.0);
    EXPECT_LT(endAt - cueAt, 0.5) << r.out;
}

// The part as the show plays it: the frames halfway through each phase of
// each picture, by the tick count at which they were presented.
static std::string PlayWholePart()
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        Test_captureShown();
        Plasma_run();
        Present_setCapture(nullptr);
        const int middles[3] = {16, 75, 135};  // fade-in, hold, fade-out
        const int lastMiddles[3] = {16, 33, 50};  // the last picture holds for one frame
        int picture = -1;
        size_t next = 0;
        uint64_t all = 0;
        for (size_t i = 0; i < Test_shownFrames().size(); i++) {
            const ShownFrame &s = Test_shownFrames()[i];
            all = all * 31 + s.hash;
            if (i > 0 && s.ticks < Test_shownFrames()[i - 1].ticks) {  // frameCount reset: the next picture
                picture++;
                next = 0;
            }
            const int *targets = picture == 4 ? lastMiddles : middles;
            if (picture >= 0 && next < 3 && s.ticks >= targets[next]) {
                printf("picture %d phase %zu ticks=%d distinct=%d hash=%016llx\n", picture, next, s.ticks,
                       s.distinct, (unsigned long long)s.hash);
                next++;
            }
        }
        printf("frames=%zu all=%016llx black=%d\n", Test_shownFrames().size(), (unsigned long long)all, Test_dacBlack());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(PlasmaPart, FramesAreRichAndRepeatFromRunToRun)
{
    std::string first = PlayWholePart();
    EXPECT_EQ(PlayWholePart(), first);
    printf("%s", first.c_str());
    std::istringstream lines(first);
    std::string line;
    int phases = 0;
    while (std::getline(lines, line)) {
        size_t at = line.find("distinct=");
        if (at == std::string::npos)
            continue;
        phases++;
        EXPECT_GE(atoi(line.c_str() + at + 9), 32) << line;
    }
    EXPECT_EQ(phases, 15);
    EXPECT_NE(first.find("black=1"), std::string::npos);
}

// Every frame of the part is its picture through its renderer, with the
// phases set from the tick count read right after the frame before: p and q
// grow by 1 or 2 a tick as each picture's row says, and start at 0.
struct PlasmaRates {
    const char *name;
    PlasmaRenderer draw;
    int pPerTick, qPerTick;
};
static const PlasmaRates rates[5] = {
    {.name = "plasma1.pcx", .draw = Plasma_drawCosWarp, .pPerTick = 1, .qPerTick = 2},
    {.name = "plasma4.pcx", .draw = Plasma_drawCosSinWarp, .pPerTick = 2, .qPerTick = 2},
    {.name = "plasma5.pcx", .draw = Plasma_drawOffsetWarp, .pPerTick = 2, .qPerTick = 1},
    {.name = "plasma6.pcx", .draw = Plasma_drawColumnWarp, .pPerTick = 1, .qPerTick = 0},
    {.name = "plasma7.pcx", .draw = Plasma_drawRowWarp, .pPerTick = 0, .qPerTick = 2},
};
static int picture = -1, framesOfPicture;
static int32_t fadeOutStart, lastTicks, ticksBefore;
static uint8_t *texture;
static int framesChecked, framesWrong;

static void FollowPlasma(const char *what, double value)
{
    if (strcmp(what, "save black") == 0) {
        picture++;
        framesOfPicture = 0;
        free(texture);
        texture = Pcx_loadNoPalette(rates[picture].name, 65536, archiveData);
    } else if (strcmp(what, "fade-out begin") == 0) {
        fadeOutStart = frameCount;
    } else if (strcmp(what, "fade-in step") == 0 || strcmp(what, "fade-out step") == 0) {
        ticksBefore = lastTicks;
        lastTicks = int32_t(value) + (what[5] == 'o' ? fadeOutStart : 0);
        framesOfPicture++;
    }
}

static void CheckPlasmaFrame(const uint32_t *, int width, int)
{
    // Between pictures the screen is cleared before the next is loaded.
    if (width != 320 || framesOfPicture == 0 || std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; }))
        return;
    const PlasmaRates &r = rates[picture];
    uint8_t p = 0, q = 0;
    if (framesOfPicture > 1) {
        p = uint8_t(r.pPerTick * ticksBefore);
        q = uint8_t(r.qPerTick * ticksBefore);
    }
    static uint8_t expected[64000];
    r.draw(expected, texture, p, q);
    framesWrong += memcmp(expected, vgaScreen, 64000) != 0;
    framesChecked++;
}

TEST(PlasmaPart, EveryFrameShowsItsPictureAtThePhasesOfItsTicks)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        Trace_setProbe(FollowPlasma);
        Present_setCapture(CheckPlasmaFrame);
        Plasma_run();
        printf("pictures=%d frames=%d wrong=%d\n", picture + 1, framesChecked > 500, framesWrong);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "pictures=5 frames=1 wrong=0\n");
}
