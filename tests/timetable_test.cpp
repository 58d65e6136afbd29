// Every timed part of the show on the virtual clock with the default archive,
// held against its timetable: the timer rate it installs, each fade's step
// count, the steps it writes and where they stop, the tick at which each hold
// ends, the music's place at each cue, and each passage's span of animation
// time. The parts report their course through the trace's probe; one table
// row stands for each phase, in the order the part runs them.
#include "archive/archive.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/picture.h"
#include "effects/effects.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "sys/clock.h"
#include "sys/trace.h"
#include "text/credits.h"
#include "testing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// In the child: every probe and every trace event that shapes a phase, one
// line each with frameCount and the music's place as last polled.
static void Print(const char *what, double value)
{
    printf("%s|%.4f|%d|%u|%u\n", what, value, int(frameCount), musicPosition, musicRow);
}

static void Listen(const char *event)
{
    unsigned rate = 0, threshold = 0, position = 0, row = 0;
    char callback[64];
    if (sscanf(event, "timer rate=%u callback=%63s", &rate, callback) == 2)
        Print((std::string("timer ") + callback).c_str(), rate);
    else if (sscanf(event, "wait position>=%u end pos=%u row=%u", &threshold, &position, &row) == 3)
        Print("wait position", threshold);
    else if (sscanf(event, "wait row>=%u end pos=%u row=%u", &threshold, &position, &row) == 3)
        Print("wait row", threshold);
}

// Each frame shown, with frameCount as the pass that follows reads it.
static void Shown(const uint32_t *, int, int)
{
    Print("shown", 0);
}

static void Record()
{
    Trace_setProbe(Print);
    Trace_setListener(Listen);
    Present_setCapture(Shown);
}

static void BootModule(int module)
{
    static const ModuleSpec modules[3] = {
        {"kv33tune.xm", "C:\\kv33tune.xm", "c:\\kv33tune.xm"},
        {"kv33tun2.xm", "C:\\kv33tun2.xm", "c:\\kv33tun2.xm"},
        {"today.xm", "C:\\today.xm", "c:\\today.xm"},
    };
    Test_bootShow(true);
    if (module > 1) {
        Music_stopAndFree();
        Music_loadModule(modules[module - 1]);
        Music_play();
    }
    Record();
}

struct Event {
    std::string what;
    double value;
    int32_t count;             // frameCount as it happened
    uint32_t position, row;    // the music as last polled
};

// A phase as the probe saw it: the begin of a fade (or a save of the
// palette, or a cue reached) and the steps and frames that followed it.
struct PhaseRun {
    Event begin;
    std::vector<int32_t> steps;      // the fade's step numbers
    std::vector<double> stepTimes;   // the animation time of the frame each step followed, or NAN
    std::vector<double> times;       // the frames' animation times
    std::vector<int32_t> counts;     // frameCount as each of those frames began
    int cleared = 0;                 // frames drawn into a cleared buffer
    std::vector<int32_t> shown;      // frameCount at each frame shown since the last step
};

struct Course {
    std::vector<PhaseRun> runs;
    std::vector<std::pair<std::string, double>> timers;  // callback and rate of each installation
};

static Course Parse(const std::string &out)
{
    Course c;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        Event e;
        e.what = line.substr(0, bar);
        if (sscanf(line.c_str() + bar + 1, "%lf|%d|%u|%u", &e.value, &e.count, &e.position, &e.row) != 4)
            continue;
        // Steps and frames belong to the phase before any cue reached since.
        size_t step = e.what.find(" step");
        PhaseRun *last = nullptr;
        for (size_t i = c.runs.size(); i-- > 0 && !last;)
            if (!c.runs[i].begin.what.starts_with("wait "))
                last = &c.runs[i];
        if (e.what.starts_with("timer ")) {
            c.timers.push_back({e.what.substr(6), e.value});
        } else if (step != std::string::npos && last && last->begin.what == e.what.substr(0, step) + " begin") {
            last->steps.push_back(int32_t(e.value));
            last->stepTimes.push_back(last->times.empty() ? NAN : last->times.back());
            last->shown.clear();
        } else if (e.what == "shown") {
            if (last)
                last->shown.push_back(e.count);
        } else if (e.what.starts_with("frame time") && last) {
            last->times.push_back(e.value);
            last->counts.push_back(e.count);
            last->cleared += e.what == "frame time, cleared";
        } else {
            PhaseRun run;
            run.begin = e;
            c.runs.push_back(run);
        }
    }
    return c;
}

constexpr int32_t ANY = -1;

// How a fade's steps stop.
enum StepsEnd {
    STEPS_NONE,        // no step follows
    STEPS_ANY,         // not checked here
    STEPS_LAST_ABOVE,  // written before the end test: every step but the last at most end, the last above
    STEPS_UP_TO,       // the end test comes first: every step at most end, and end itself written last
    STEPS_COUNT_UP_TO, // the same for steps that are frameCount at 70 ticks a second, which may
                       // skip a value: every step at most end, and the next frame's count above it
};

// What the frames of a phase draw: t = count x factor (truncated or not) + offset.
struct Frames {
    double factor = 0;      // 0: no frames drawn
    bool truncate = false;
    double offset = 0;
    double first = ANY;     // the first frame's time
    bool cleared = false;   // every frame drawn into a cleared buffer, else none
};

// One phase of a part's timetable, as it begins and as its steps run.
struct Phase {
    const char *what;            // "fade-in begin", "save black", "wait row", ...
    double value = ANY;          // the fade's step count or the cue's threshold
    int32_t count = ANY;         // frameCount as it begins (where the phase before ended)
    int32_t holdAbove = ANY;     // the frames shown since the last step before it count at most
                                 // this, but the last, which counts more and ended the hold
    int32_t position = ANY;      // the music's place as it begins
    int32_t row = ANY;
    StepsEnd stepsEnd = STEPS_NONE;
    int32_t end = 0;             // the value the rule names
    double stepOrigin = ANY;     // each step is its frame's time minus this, truncated
    bool fromBegin = false;      // STEPS_COUNT_UP_TO: the steps count from the count at the begin
    Frames frames = {};
};

static std::string Describe(const PhaseRun &r)
{
    char s[240];
    snprintf(s, sizeof s, "%s %g at count %d, position %u row %u, %zu steps %d..%d, %zu frames t %g..%g",
             r.begin.what.c_str(), r.begin.value, r.begin.count, r.begin.position, r.begin.row, r.steps.size(),
             r.steps.empty() ? 0 : r.steps.front(), r.steps.empty() ? 0 : r.steps.back(), r.times.size(),
             r.times.empty() ? 0 : r.times.front(), r.times.empty() ? 0 : r.times.back());
    return s;
}

static std::string DescribeAll(const Course &c)
{
    std::string s;
    for (const PhaseRun &r : c.runs)
        s += Describe(r) + "\n";
    for (const auto &t : c.timers)
        s += "timer " + t.first + " " + std::to_string(t.second) + "\n";
    return s;
}

// The runs against the table, row by row, in order; the timers against theirs.
static void ExpectTimetable(const Course &course, const std::vector<Phase> &table,
                            const std::vector<std::pair<std::string, double>> &timers)
{
    EXPECT_EQ(course.timers, timers) << DescribeAll(course);
    ASSERT_EQ(course.runs.size(), table.size()) << DescribeAll(course);
    for (size_t i = 0; i < table.size(); i++) {
        const Phase &p = table[i];
        const PhaseRun &r = course.runs[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + Describe(r));
        EXPECT_EQ(r.begin.what, p.what);
        if (p.value != ANY) {
            EXPECT_EQ(r.begin.value, p.value);
        }
        if (p.count != ANY) {
            EXPECT_EQ(r.begin.count, p.count);
        }
        if (p.position != ANY) {
            EXPECT_EQ(r.begin.position, uint32_t(p.position));
        }
        if (p.row != ANY) {
            EXPECT_EQ(r.begin.row, uint32_t(p.row));
        }
        switch (p.stepsEnd) {
        case STEPS_NONE:
            EXPECT_TRUE(r.steps.empty());
            break;
        case STEPS_ANY:
            break;
        case STEPS_LAST_ABOVE: {
            // A part may write its last step once more on leaving.
            ASSERT_FALSE(r.steps.empty());
            size_t last = r.steps.size() - 1;
            while (last > 0 && r.steps[last - 1] == r.steps.back())
                last--;
            for (size_t k = 0; k < last; k++)
                ASSERT_LE(r.steps[k], p.end) << "step " << k;
            EXPECT_GT(r.steps.back(), p.end);
            break;
        }
        case STEPS_UP_TO:
            ASSERT_FALSE(r.steps.empty());
            for (int32_t s : r.steps)
                ASSERT_LE(s, p.end);
            EXPECT_EQ(r.steps.back(), p.end);
            break;
        case STEPS_COUNT_UP_TO:
            ASSERT_FALSE(r.steps.empty());
            for (int32_t s : r.steps)
                ASSERT_LE(s, p.end);
            ASSERT_FALSE(r.shown.empty());
            EXPECT_GT(r.shown.front() - (p.fromBegin ? r.begin.count : 0), p.end);
            break;
        }
        if (p.holdAbove != ANY) {
            size_t before = i;
            while (before > 0 && course.runs[before - 1].begin.what.starts_with("wait "))
                before--;
            ASSERT_GT(before, 0u);
            const std::vector<int32_t> &held = course.runs[before - 1].shown;
            ASSERT_FALSE(held.empty());
            for (size_t k = 0; k + 1 < held.size(); k++)
                ASSERT_LE(held[k], p.holdAbove) << "frame " << k;
            EXPECT_GT(held.back(), p.holdAbove);
            EXPECT_EQ(r.begin.count, held.back());
        }
        if (p.stepOrigin != ANY) {
            for (size_t k = 0; k < r.steps.size(); k++)
                ASSERT_EQ(r.steps[k], int32_t(std::trunc(r.stepTimes[k] - p.stepOrigin))) << "step " << k;
        }
        const Frames &f = p.frames;
        if (f.factor == 0) {
            EXPECT_TRUE(r.times.empty());
            continue;
        }
        ASSERT_FALSE(r.times.empty());
        if (f.first != ANY) {
            EXPECT_EQ(r.times.front(), f.first);
        }
        for (size_t k = 0; k < r.times.size(); k++) {
            double scaled = r.counts[k] * f.factor;
            ASSERT_EQ(r.times[k], float((f.truncate ? std::trunc(scaled) : scaled) + f.offset)) << "frame " << k;
        }
        EXPECT_EQ(r.cleared, f.cleared ? int(r.times.size()) : 0);
    }
}

static Course Play(const std::function<void()> &part)
{
    ChildResult r = Test_runChild(part);
    EXPECT_EQ(r.status, 0) << r.err;
    return Parse(r.out);
}

static const std::pair<std::string, double> TICK_30 = {"Timer_frameTick", 30000};

// The opening: the plaque picture until the music reaches position 1, then
// the scene's fade-in of 64 ticks, its hold until the music is past
// position 3 and row 69, and its white-out of 100 ticks.
TEST(Timetable, OpeningScene)
{
    Course course = Play([] {
        BootModule(1);
        Pic_loadOpeningPictures();
        OpeningScene_load();
        OpeningScene_play();
    });
    const Frames scene = {.factor = 1, .cleared = true};
    ExpectTimetable(course,
                    {
                        {.what = "save black"},
                        {.what = "save black"},  // the plaque
                        {.what = "fade-in begin", .value = 64, .stepsEnd = STEPS_UP_TO, .end = 63},
                        {.what = "wait position", .value = 1, .position = 1},
                        {.what = "fade-out begin", .value = 64, .stepsEnd = STEPS_UP_TO, .end = 63},
                        {.what = "save black"},  // the scene
                        {.what = "fade-in begin", .value = 64, .stepsEnd = STEPS_UP_TO, .end = 64, .stepOrigin = 0,
                         .frames = {.factor = 1, .first = 0, .cleared = true}},
                        {.what = "white-out begin", .value = 100, .position = 4, .row = 70, .stepsEnd = STEPS_UP_TO,
                         .end = 100, .frames = scene},
                    },
                    {{"Timer_frameTick", 40000}, TICK_30});
}

// The multi-screen part: white-ins of 32 ticks, holds to ticks 350, 350 and
// 400, the third picture's white-in ending after tick 31 and its fade-out
// after 31 steps.
TEST(Timetable, MultiScreen)
{
    Course course = Play([] {
        BootModule(1);
        Multi_run();
    });
    ExpectTimetable(course,
                    {
                        {.what = "save white"},
                        {.what = "wait position", .value = 5, .position = 5},
                        {.what = "white-in begin", .value = 32, .stepsEnd = STEPS_LAST_ABOVE, .end = 32},
                        {.what = "save white", .holdAbove = 350},
                        {.what = "white-in begin", .value = 32, .stepsEnd = STEPS_LAST_ABOVE, .end = 32},
                        {.what = "save white", .holdAbove = 350},
                        {.what = "white-in begin", .value = 32, .stepsEnd = STEPS_LAST_ABOVE, .end = 31},
                        {.what = "fade-out begin", .value = 32, .holdAbove = 400, .stepsEnd = STEPS_LAST_ABOVE,
                         .end = 31},
                    },
                    {TICK_30});
}

// The word scene's load behind the chapel picture, then the four wisdom
// pictures with a passage of the word scene between each two: fade-ins of
// 210 and 140 ticks, holds to 400, 400, 400 and 200, fade-outs of 140; the
// passages (0, 40), (40, 80) and (80, 120) at half speed.
TEST(Timetable, WisdomPicturesAndWordPassages)
{
    Course course = Play([] {
        BootModule(2);
        WordScene_load();
        Wisdom_run();
    });
    auto passage = [](double start, int32_t holdEnd, double lastHeld) {
        const Frames frames = {.factor = 0.5, .offset = start, .first = start, .cleared = true};
        return std::vector<Phase>{
            {.what = "save black"},
            {.what = "fade-in begin", .value = 32, .stepsEnd = STEPS_UP_TO, .end = 32, .stepOrigin = start,
             .frames = frames},
            {.what = "fade-out begin", .value = 32, .count = holdEnd, .stepsEnd = STEPS_UP_TO, .end = 32,
             .stepOrigin = lastHeld, .frames = {.factor = 0.5, .offset = start, .cleared = true}},
        };
    };
    auto picture = [](double fadeIn, int32_t hold) {
        return std::vector<Phase>{
            {.what = "save black"},
            {.what = "fade-in begin", .value = fadeIn, .stepsEnd = STEPS_LAST_ABOVE, .end = int32_t(fadeIn)},
            {.what = "fade-out begin", .value = 140, .holdAbove = hold, .stepsEnd = STEPS_LAST_ABOVE, .end = 140},
        };
    };
    std::vector<Phase> table = {
        {.what = "save black"},
        {.what = "save black"},  // the chapel
        {.what = "fade-in begin", .value = 150, .stepsEnd = STEPS_UP_TO, .end = 150},
        {.what = "wait row", .value = 80, .row = 80},
        {.what = "fade-out begin", .value = 128, .stepsEnd = STEPS_UP_TO, .end = 127},
        {.what = "wait position", .value = 2, .position = 2},
    };
    // The first passage holds until t passes 40 (tick 81); the others are
    // past it at once and hold one frame, at tick 65.
    for (const std::vector<Phase> &part : {picture(210, 400), passage(0, 81, 40), picture(140, 400),
                                           passage(40, 65, 72), picture(140, 400), passage(80, 65, 112),
                                           picture(140, 200)})
        table.insert(table.end(), part.begin(), part.end());
    std::pair<std::string, double> wave = {"Timer_frameTickWave6", 70000};
    ExpectTimetable(course, table, {TICK_30, wave, TICK_30, wave, TICK_30, wave, TICK_30, wave});
}

// The tunnel: four sections (fade-in 256 or 64 ticks, hold to 506 or 314,
// fade-out 256, 64 or 65 steps), each followed by a passage of the
// tunnel-object scene over (0, 200), (200, 400), (0, 200) and (400, 750):
// fade-in 32, a hold of the span less 40 ticks, fade-out 32.
TEST(Timetable, TunnelSectionsAndPassages)
{
    Course course = Play([] {
        BootModule(2);
        TunnelObjectScene_load();
        Tunnel_run();
    });
    auto passage = [](double start, double end) {
        int32_t holdEnd = int32_t(end) - 6;  // 33 ticks of fade-in, then (end - start) - 40 more
        return std::vector<Phase>{
            {.what = "save black"},
            {.what = "fade-in begin", .value = 32, .stepsEnd = STEPS_UP_TO, .end = 32, .stepOrigin = start,
             .frames = {.factor = 1, .first = start, .cleared = true}},
            {.what = "fade-out begin", .value = 32, .count = holdEnd, .stepsEnd = STEPS_UP_TO, .end = 32,
             .stepOrigin = double(holdEnd), .frames = {.factor = 1, .cleared = true}},
        };
    };
    auto section = [](int32_t fadeOut) {
        return std::vector<Phase>{
            {.what = "save black"},
            {.what = "fade-in begin", .value = 64, .stepsEnd = STEPS_COUNT_UP_TO, .end = 64},
            {.what = "fade-out begin", .value = 64, .holdAbove = 314, .stepsEnd = STEPS_COUNT_UP_TO, .end = fadeOut,
             .fromBegin = true},
        };
    };
    std::vector<Phase> table = {
        {.what = "save black"},  // the scene's load
        {.what = "save black"},
        {.what = "fade-in begin", .value = 256, .stepsEnd = STEPS_LAST_ABOVE, .end = 256},
        {.what = "wait position", .value = 19, .position = 19},
        {.what = "fade-out begin", .value = 256, .holdAbove = 506, .stepsEnd = STEPS_LAST_ABOVE, .end = 256},
    };
    for (const std::vector<Phase> &part : {passage(0, 200), section(64), passage(200, 400), section(64),
                                           passage(0, 200), section(65), passage(400, 750)})
        table.insert(table.end(), part.begin(), part.end());
    std::pair<std::string, double> wave = {"Timer_frameTickWave10", 70000};
    ExpectTimetable(course, table, {wave, TICK_30, wave, TICK_30, wave, TICK_30, wave, TICK_30});
}

// The greetings: the boi2 picture's fade-in of 45 ticks and its fade-out of
// 32 on the cue at position 10, row 106; the scene from position 11: fade-in
// of 64 ticks, hold until t = trunc(0.75 x ticks) passes 1730 (tick 2308),
// fade-out of 64 steps counted from t = 1730.
TEST(Timetable, GreetingsScene)
{
    Course course = Play([] {
        BootModule(1);
        GreetingsScene_load();
        GreetingsScene_play();
    });
    const Frames scene = {.factor = 0.75, .truncate = true, .cleared = true};
    ExpectTimetable(course,
                    {
                        {.what = "save black"},
                        {.what = "save black"},  // boi2
                        {.what = "fade-in begin", .value = 45, .stepsEnd = STEPS_UP_TO, .end = 44},
                        {.what = "wait position", .value = 10, .position = 10},
                        {.what = "wait row", .value = 106, .position = 10, .row = 106},
                        {.what = "fade-out begin", .value = 32, .stepsEnd = STEPS_UP_TO, .end = 31},
                        {.what = "wait position", .value = 11, .position = 11},
                        {.what = "save black"},  // the scene
                        {.what = "fade-in begin", .value = 64, .stepsEnd = STEPS_UP_TO, .end = 64,
                         .frames = {.factor = 0.75, .truncate = true, .first = 0, .cleared = true}},
                        {.what = "fade-out begin", .value = 64, .count = 2308, .stepsEnd = STEPS_LAST_ABOVE, .end = 64,
                         .stepOrigin = 1730, .frames = scene},
                    },
                    {TICK_30, TICK_30});
}

// The chicken: the bigpizza picture's fade-in and fade-out of 64 ticks on
// the cue at position 11; the scene at t = trunc(0.49 x ticks), its fade-in
// of 128 steps stopping once t passes 125, its holds to t = 676 (tick 1382)
// and its fade-out of 64 steps counted from t = 686; the buffer never cleared.
TEST(Timetable, ChickenScene)
{
    Course course = Play([] {
        BootModule(2);
        ChickenScene_load();
        ChickenScene_play();
    });
    const Frames scene = {.factor = 0.49, .truncate = true, .cleared = false};
    ExpectTimetable(course,
                    {
                        {.what = "save black"},
                        {.what = "save black"},  // bigpizza
                        {.what = "fade-in begin", .value = 64, .stepsEnd = STEPS_UP_TO, .end = 63},
                        {.what = "wait position", .value = 11, .position = 11},
                        {.what = "fade-out begin", .value = 64, .stepsEnd = STEPS_UP_TO, .end = 63},
                        {.what = "save black"},  // the scene
                        {.what = "fade-in begin", .value = 128, .stepsEnd = STEPS_LAST_ABOVE, .end = 125, .stepOrigin = 0,
                         .frames = {.factor = 0.49, .truncate = true, .first = 0, .cleared = false}},
                        {.what = "fade-out begin", .value = 64, .count = 1382, .stepsEnd = STEPS_LAST_ABOVE, .end = 64,
                         .stepOrigin = 686, .frames = scene},
                    },
                    {TICK_30, TICK_30});
}

// The plasma from position 19, row 64: five pictures, each a fade-in of 32
// ticks whose steps go on through the hold, to tick 118 for the first four
// and for one frame for the last, then a fade-out of 32 ticks.
TEST(Timetable, Plasma)
{
    Course course = Play([] {
        BootModule(1);
        Plasma_run();
    });
    std::vector<Phase> table = {
        {.what = "wait position", .value = 19, .position = 19},
        {.what = "wait row", .value = 64, .position = 19, .row = 64},
    };
    for (int picture = 0; picture < 5; picture++) {
        int32_t held = picture < 4 ? 118 : 32;
        std::vector<Phase> rows = {
            {.what = "save black"},
            {.what = "fade-in begin", .value = 32, .stepsEnd = STEPS_LAST_ABOVE, .end = held},
            {.what = "fade-out begin", .value = 32, .stepsEnd = STEPS_LAST_ABOVE, .end = 32},
        };
        table.insert(table.end(), rows.begin(), rows.end());
    }
    ExpectTimetable(course, table, {{"Timer_frameTickWave6", 30000}});
}

// The four screens: the 4screenp picture's fade-in and fade-out of 32 ticks
// on the cue at position 24, row 74; the scene at 35 ticks a second from
// tick 70, its fade-in of 128 steps, its hold to tick 2750 and its fade-out
// of 128 steps from the last hold frame; the buffer never cleared.
TEST(Timetable, FourScreensScene)
{
    Course course = Play([] {
        BootModule(1);
        FourScreensScene_load();
        FourScreensScene_play();
    });
    ExpectTimetable(course,
                    {
                        {.what = "save black"},
                        {.what = "save black"},  // 4screenp
                        {.what = "fade-in begin", .value = 32, .stepsEnd = STEPS_UP_TO, .end = 31},
                        {.what = "wait position", .value = 24, .position = 24},
                        {.what = "wait row", .value = 74, .position = 24, .row = 74},
                        {.what = "fade-out begin", .value = 32, .stepsEnd = STEPS_UP_TO, .end = 31},
                        {.what = "save black"},  // the scene
                        {.what = "fade-in begin", .value = 128, .stepsEnd = STEPS_UP_TO, .end = 128, .stepOrigin = 0,
                         .frames = {.factor = 1, .first = 70, .cleared = false}},
                        {.what = "fade-out begin", .value = 128, .count = 2751, .stepsEnd = STEPS_UP_TO, .end = 128,
                         .stepOrigin = 2751, .frames = {.factor = 1, .cleared = false}},
                    },
                    {TICK_30, {"Timer_frameTick", 35000}});
}

// The credits over the closing scene, a key 20 seconds in: the fade-in of
// 128 steps ends once the count passes 128, the fade-out of 128 steps after
// the key; the scene drawn at t = ticks into a buffer never cleared.
TEST(Timetable, CreditsOverTheClosingScene)
{
    Course course = Play([] {
        BootModule(3);
        ClosingScene_load();
        Host_setKeyAt(Clock_seconds() + 20);
        Credits_run();
    });
    const Frames scene = {.factor = 1, .cleared = false};
    ExpectTimetable(course,
                    {
                        {.what = "save black"},  // the load
                        {.what = "save black"},
                        {.what = "fade-in begin", .value = 128, .stepsEnd = STEPS_LAST_ABOVE, .end = 128,
                         .stepOrigin = 0, .frames = {.factor = 1, .first = 0, .cleared = false}},
                        {.what = "fade-out begin", .value = 128, .stepsEnd = STEPS_LAST_ABOVE, .end = 127,
                         .frames = scene},
                    },
                    {TICK_30});
}

// The end picture at 32 ticks a second: its fade-in of 16 ticks once the
// music reaches position 30, its fade-out of 16 steps, to 17 ticks, once the
// row is 16 or more.
TEST(Timetable, TheEndPicture)
{
    Course course = Play([] {
        BootModule(2);
        Pic_showTheEnd();
    });
    ExpectTimetable(course,
                    {
                        {.what = "save black"},
                        {.what = "fade-in begin", .value = 16, .stepsEnd = STEPS_UP_TO, .end = 15},
                        {.what = "wait position", .value = 30, .position = 30},
                        {.what = "fade-out begin", .value = 16, .stepsEnd = STEPS_UP_TO, .end = 16},
                        {.what = "wait position", .value = 30, .position = 30},
                        {.what = "wait row", .value = 16, .position = 30, .row = 16},
                    },
                    {{"Timer_frameTick", 32000}});
}
