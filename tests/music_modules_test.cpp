// The three modules of the show, as two independent players hear them: they
// load in libopenmpt and libxmp, both follow the same rows at the same times
// as the row times the show's timetable is planned from, and a libopenmpt
// render at 48 kHz neither clips nor falls silent and sits at a sensible level.
#include "content/music/score.h"
#include "content/music/timeline.h"
#include "content/music/xm_flow.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

struct RowStart {
    int order, row;
    double seconds;
};

struct Render {
    std::vector<RowStart> rows;  // every row change in playing order
    double peak;                 // largest absolute sample
    double rmsDb;                // dBFS over the whole song
    double longestQuiet;         // seconds of the longest stretch below -50 dBFS
    double quietAt;              // where that stretch begins
    double seconds;
};

static const char *const scoreFiles[3] = {"kv33tune.score", "kv33tun2.score", "today.score"};

static std::vector<uint8_t> ModuleBytes(int index, XmModule *module)
{
    std::string error;
    std::string path = std::string(AUBADE_SOURCE_DIR) + "/content/music/" + scoreFiles[index];
    EXPECT_TRUE(Score_load(path, module, &error)) << error;
    return Xm_writeModule(*module);
}

// The song through libopenmpt, one millisecond at a time, played once and
// then repeated `repeats` times.
static Render RenderOpenmpt(const std::vector<uint8_t> &bytes, int repeats = 0)
{
    Render r = {{}, 0, 0, 0, 0, 0};
    openmpt_module *mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(mod, nullptr);
    if (!mod)
        return r;
    openmpt_module_set_repeat_count(mod, repeats);
    const int rate = 48000, block = 48;
    float buffer[2 * block];
    double sum = 0, quietStart = 0;
    int64_t frames = 0;
    double windowSum = 0;
    int windowFrames = 0;
    for (;;) {
        size_t n = openmpt_module_read_interleaved_float_stereo(mod, rate, block, buffer);
        int order = openmpt_module_get_current_order(mod), row = openmpt_module_get_current_row(mod);
        if (r.rows.empty() || r.rows.back().order != order || r.rows.back().row != row)
            r.rows.push_back({order, row, double(frames) / rate});
        for (size_t i = 0; i < 2 * n; i++) {
            r.peak = std::max(r.peak, double(std::fabs(buffer[i])));
            sum += double(buffer[i]) * buffer[i];
            windowSum += double(buffer[i]) * buffer[i];
        }
        frames += int64_t(n);
        windowFrames += int(n);
        if (windowFrames >= rate / 20 || n < size_t(block)) {  // 50 ms windows
            double t = double(frames) / rate;
            bool quiet = windowFrames == 0 || 10 * std::log10(windowSum / (2.0 * windowFrames) + 1e-20) < -50;
            if (!quiet)
                quietStart = t;
            else if (t - quietStart > r.longestQuiet)
                r.longestQuiet = t - quietStart, r.quietAt = quietStart;
            windowSum = 0;
            windowFrames = 0;
        }
        if (n < size_t(block))
            break;
    }
    r.seconds = double(frames) / rate;
    r.rmsDb = 10 * std::log10(sum / (2.0 * double(frames)));
    openmpt_module_destroy(mod);
    return r;
}

// One pass through libxmp, tick by tick, until it reports the first loop:
// where it loops to and when.
static std::vector<RowStart> RowsXmp(const std::vector<uint8_t> &bytes, int *restartOrder, double *wrapAt)
{
    std::vector<RowStart> rows;
    xmp_context ctx = xmp_create_context();
    EXPECT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())), 0);
    EXPECT_EQ(xmp_start_player(ctx, 48000, 0), 0);
    double t = 0;
    xmp_frame_info fi;
    for (;;) {
        if (xmp_play_frame(ctx) != 0)
            break;
        xmp_get_frame_info(ctx, &fi);
        if (fi.loop_count > 0) {
            *restartOrder = fi.pos;
            *wrapAt = t;
            break;
        }
        if (rows.empty() || rows.back().order != fi.pos || rows.back().row != fi.row)
            rows.push_back({fi.pos, fi.row, t});
        t += fi.frame_time / 1e6;
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return rows;
}

class MusicModule : public testing::TestWithParam<int> {};

TEST_P(MusicModule, PlayersAgreeWithThePlannedRowTimes)
{
    XmModule module;
    std::vector<uint8_t> bytes = ModuleBytes(GetParam(), &module);
    double songEnd = 0;
    std::vector<XmRowTime> plan = Xm_rowTimes(module, &songEnd);
    Render mpt = RenderOpenmpt(bytes);
    int restart = -1;
    double wrapAt = 0;
    std::vector<RowStart> xmp = RowsXmp(bytes, &restart, &wrapAt);

    EXPECT_EQ(restart, module.restart) << "libxmp loops to the restart position";
    ASSERT_EQ(xmp.size(), plan.size());
    ASSERT_GE(mpt.rows.size(), plan.size());
    for (size_t i = 0; i < plan.size(); i++) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(xmp[i].order, plan[i].order);
        ASSERT_EQ(xmp[i].row, plan[i].row);
        ASSERT_EQ(mpt.rows[i].order, plan[i].order);
        ASSERT_EQ(mpt.rows[i].row, plan[i].row);
        ASSERT_NEAR(xmp[i].seconds, plan[i].start, 0.005);
        ASSERT_NEAR(mpt.rows[i].seconds, plan[i].start, 0.005);
    }
    EXPECT_NEAR(wrapAt, songEnd, 0.005);
}

TEST_P(MusicModule, CuesComeWhenTheTimetableSaysAndInOrder)
{
    XmModule module;
    std::vector<uint8_t> bytes = ModuleBytes(GetParam(), &module);
    const std::vector<ShowStep> &steps = Timeline_steps(GetParam() + 1);
    ShowTimeline plan = Timeline_compute(module, steps);
    Render mpt = RenderOpenmpt(bytes);
    std::vector<XmRowTime> heard;
    for (const RowStart &r : mpt.rows)
        heard.push_back({r.order, r.row, r.seconds});
    ShowTimeline got = Timeline_computeRows(heard, mpt.seconds, steps);
    ASSERT_EQ(got.events.size(), plan.events.size());
    double oneRow = module.speed * 2.5 / module.bpm;
    for (size_t i = 0; i < plan.events.size(); i++) {
        SCOPED_TRACE(plan.events[i].step->what);
        EXPECT_TRUE(got.events[i].reached);
        EXPECT_NEAR(got.events[i].end, plan.events[i].end, oneRow);
        if (i > 0) {
            EXPECT_GE(got.events[i].end, got.events[i - 1].end);
        }
    }
}

TEST_P(MusicModule, LevelsWithoutClippingOrSilence)
{
    XmModule module;
    Render r = RenderOpenmpt(ModuleBytes(GetParam(), &module));
    printf("%s: %.1f s, peak %.3f, RMS %.1f dBFS, longest quiet %.2f s at %.1f s\n", scoreFiles[GetParam()],
           r.seconds, r.peak, r.rmsDb, r.longestQuiet, r.quietAt);
    EXPECT_LT(r.peak, 1.0);
    EXPECT_GT(r.rmsDb, -20.0);
    EXPECT_LT(r.rmsDb, -10.0);
    EXPECT_LT(r.longestQuiet, 2.0);
}

// The credits module loops for as long as the credits stay: the jump back
// to the restart position keeps the music going at the same level.
TEST(MusicModules, CreditsLoopWithoutAGap)
{
    XmModule module;
    std::vector<uint8_t> bytes = ModuleBytes(2, &module);
    double songEnd;
    Xm_rowTimes(module, &songEnd);
    Render r = RenderOpenmpt(bytes, 1);
    EXPECT_LT(r.longestQuiet, 0.5);
    size_t wrap = 1;
    while (wrap < r.rows.size() && r.rows[wrap].order >= r.rows[wrap - 1].order)
        wrap++;
    ASSERT_LT(wrap, r.rows.size());
    EXPECT_EQ(r.rows[wrap].order, module.restart);
    EXPECT_EQ(r.rows[wrap].row, 0);
    EXPECT_NEAR(r.rows[wrap].seconds, songEnd, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Show, MusicModule, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int> &i) { return std::to_string(i.param + 1); });
