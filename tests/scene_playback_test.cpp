// The scene playback on the virtual clock: the frame step and the two
// presentations, and every scene's phases with their timings — where each
// fade-in, hold and fade-out ends, what the palette does meanwhile, and how
// a waiting key ends every phase without another frame.
#include "archive/archive.h"
#include "content/pictures/pcxw.h"
#include "content/scenes/tds_writer.h"
#include "display/host/host.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/material.h"
#include "scenes/scene.h"
#include "sys/clock.h"
#include "testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

TEST(ScenePresent, OverlayLetsTheFrameThroughItsTransparentIndex)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(false);
        std::vector<uint8_t> frame(64000), picture(64000);
        for (int i = 0; i < 64000; i++) {
            frame[i] = uint8_t(i % 7 + 1);
            picture[i] = uint8_t(i % 3 == 0 ? 255 : i % 5);  // 255 and 0 both occur
        }
        int wrong[3] = {0, 0, 0};
        Scene_presentOverlay(frame.data(), picture.data(), 255);
        for (int i = 0; i < 64000; i++)
            wrong[0] += vgaScreen[i] != (i % 3 == 0 ? frame[i] : picture[i]);
        Scene_presentOverlay(frame.data(), picture.data(), 0);
        for (int i = 0; i < 64000; i++)
            wrong[1] += vgaScreen[i] != (picture[i] == 0 ? frame[i] : picture[i]);
        Scene_present(frame.data());
        wrong[2] = memcmp(vgaScreen, frame.data(), 64000) != 0;
        printf("%d %d %d\n", wrong[0], wrong[1], wrong[2]);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 0 0\n");
}

// One textured square facing the camera over the middle of the screen,
// turning about the view axis.
static std::string SceneFile()
{
    TdsMesh m;
    m.name = "SQUARE";
    m.points = {-1, 5, -1, 1, 5, -1, 1, 5, 1, -1, 5, 1};
    m.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    m.faces = {{0, 1, 2}, {0, 2, 3}};
    m.groups = {{"APE", {0, 1}}};
    TdsScene s;
    s.meshes = {m};
    TdsNode n;
    n.name = "SQUARE";
    n.rotation = {{0, {0, 0, 1, 0}}, {100, {3.0f, 0, 1, 0}}};
    s.nodes = {n};
    std::vector<uint8_t> bytes = TdsWriter_build(s);
    return std::string(bytes.begin(), bytes.end());
}

static std::string Texture()
{
    Indexed p;
    p.width = p.height = 256;
    for (int i = 0; i < 65536; i++)
        p.pixels.push_back(uint8_t(1 + i % 200));
    for (int i = 0; i < 768; i++)
        p.palette[i] = uint8_t(i % 3 == 0 ? 255 : i / 3);  // entries with full red
    std::vector<uint8_t> bytes = Pcxw_encode(p);
    return std::string(bytes.begin(), bytes.end());
}

// In a child: the virtual PC with the sound kit's timer, the fixture world
// loaded through the tunnel-object row and its palette in the DAC,
// with the first module playing.
static void LoadFixtureScene(const ScratchDir &dir)
{
    Test_bootShow(false);
    std::vector<uint8_t> xm = Test_fixtureModule();
    Test_writeFile(dir.file("bindat.imc"), Test_makeArchive({{"tunnelo.3ds", SceneFile()},
                                                             {"hule2.pcx", Texture()},
                                                             {"kv33tune.xm", std::string(xm.begin(), xm.end())}}));
    archiveData = Archive_load(dir.file("bindat.imc").c_str());
    Archive_buildDirectory(archiveData);
    Music_loadModule({"kv33tune.xm", "C:\\kv33tune.xm", "C:\\kv33tune.xm"});
    Music_play();
    Scene_load(tunnelObjectLoad, {});
    Scene_uploadWorldPalette();
}

TEST(SceneFrame, ClearsOnlyWhenAsked)
{
    ScratchDir dir;
    ChildResult r = Test_runChild([&] {
        LoadFixtureScene(dir);
        std::vector<uint8_t> cleared(64000, 9), kept(64000, 9);
        Scene_drawFrame(10, cleared.data(), true);
        Scene_drawFrame(10, kept.data(), false);
        int drawn = 0, differ = 0;
        for (int i = 0; i < 64000; i++) {
            drawn += cleared[i] != 0;
            differ += cleared[i] != kept[i];
            if (cleared[i] != kept[i] && (cleared[i] != 0 || kept[i] != 9))
                printf("pixel %d: %d %d\n", i, cleared[i], kept[i]);
        }
        // The square is drawn over both; the rest is 0 or what was there.
        printf("drawn=%d differ=%d\n", drawn > 1000 && drawn < 30000, differ == 64000 - drawn);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "drawn=1 differ=1\n");
}

// The display refreshes faster than the ticks come, so most refreshes find
// the tick of the frame before. Every frame presented, at a new tick or
// not, is the picture a full drawing of its own time gives.
static int staleFrames, repeatedTicks, newTicks;
static int32_t lastPresentedCount = -1;

static void CheckFrame(const PlaybackFrame &frame)
{
    std::vector<uint8_t> fresh(SCENE_PIXELS, 0);
    Scene_drawFrame(frame.time, fresh.data(), true);
    staleFrames += memcmp(fresh.data(), frame.buffer, SCENE_PIXELS) != 0;
    (frame.count == lastPresentedCount ? repeatedTicks : newTicks)++;
    lastPresentedCount = frame.count;
    Scene_present(frame.buffer);
}

TEST(SceneFrame, EveryRefreshShowsTheFrameOfItsTick)
{
    ScratchDir dir;
    ChildResult r = Test_runChild([&] {
        LoadFixtureScene(dir);
        Scene_play(tunnelObjectPlayback, {nullptr, CheckFrame, nullptr}, 0, 100);
        printf("stale=%d repeated=%d new=%d\n", staleFrames, repeatedTicks > 50, newTicks > 50);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "stale=0 repeated=1 new=1\n");
}

struct Shown {
    int phase;
    int32_t count;  // frameCount at the frame's start
    float time;
    int red;        // the DAC's red of entry 1 as the frame began (saved: 63)
    uint32_t position, row;
};

static std::vector<Shown> shown;
static std::vector<int> phasesEnded;

static void RecordFrame(const PlaybackFrame &frame)
{
    Palette dac;
    Pal_read(dac);
    Music_poll();
    shown.push_back({frame.phase, frame.count, frame.time, dac[3], musicPosition, musicRow});
}

static const PlaybackHooks recordingHooks = {RecordFrame, nullptr, [](int phase) { phasesEnded.push_back(phase); }};

struct Playback {
    std::vector<Shown> frames;
    std::vector<int> ended;
    int redAfter;      // entry 1's red when the playback returned
    float stepAfter;   // the red increment of the last fade begun
};

// Plays the timing row over the fixture scene, with the music's first
// module when the row waits for it; keyAt > 0 scripts a key at that clock
// time from the playback's start, keyAt == 0 has one waiting already.
static Playback Play(const PlaybackTiming &timing, float start, float end, double keyAt = -1)
{
    ScratchDir dir;
    ChildResult r = Test_runChild([&] {
        LoadFixtureScene(dir);
        if (keyAt == 0)
            Host_pressKey();
        else if (keyAt > 0)
            Host_setKeyAt(Clock_seconds() + keyAt);
        Scene_play(timing, recordingHooks, start, end);
        Palette dac;
        Pal_read(dac);
        printf("%d %.4f %zu\n", dac[3], fadeSteps[3], phasesEnded.size());
        for (int p : phasesEnded)
            printf("%d\n", p);
        for (const Shown &s : shown)
            printf("%d %d %.3f %d %u %u\n", s.phase, s.count, s.time, s.red, s.position, s.row);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    Playback run;
    std::istringstream in(r.out);
    size_t ended = 0;
    in >> run.redAfter >> run.stepAfter >> ended;
    run.ended.resize(ended);
    for (int &p : run.ended)
        in >> p;
    Shown s;
    while (in >> s.phase >> s.count >> s.time >> s.red >> s.position >> s.row)
        run.frames.push_back(s);
    return run;
}

static std::vector<Shown> Phase(const Playback &run, int phase)
{
    std::vector<Shown> frames;
    for (const Shown &s : run.frames)
        if (s.phase == phase)
            frames.push_back(s);
    return frames;
}

// Every frame of the phase is drawn before its end condition held, except
// the last, after which it did.
template <typename Fn> static void EndsOnItsLastFrame(const Playback &run, int phase, Fn ended, const char *what)
{
    std::vector<Shown> frames = Phase(run, phase);
    ASSERT_FALSE(frames.empty()) << what;
    for (size_t i = 0; i + 1 < frames.size(); i++)
        ASSERT_FALSE(ended(frames[i])) << what << " frame " << i << " count " << frames[i].count;
    EXPECT_TRUE(ended(frames.back())) << what << " count " << frames.back().count;
}

// A phase that tests a fresh read after each frame: the frames before its
// last start at most at the limit; ticks may come before the last one starts.
static bool StartsAtMost(const std::vector<Shown> &frames, int32_t limit)
{
    for (size_t i = 0; i + 1 < frames.size(); i++)
        if (frames[i].count > limit)
            return false;
    return !frames.empty();
}

TEST(ScenePlayback, GreetingsHoldsUntilTime1730AndFadesOutOver64Units)
{
    Playback run = Play(greetingsPlayback, 0, 0);
    EXPECT_EQ(run.ended, (std::vector<int>{0, 1, 2}));
    ASSERT_FALSE(run.frames.empty());
    EXPECT_EQ(run.frames[0].count, 0);
    EXPECT_EQ(run.frames[0].red, 0);  // blacked out before the first frame
    for (const Shown &s : run.frames)
        ASSERT_EQ(s.time, float(int(s.count * 0.75))) << s.count;
    // The fade-in tests a fresh read: every frame but its last starts at 64
    // ticks or fewer, and the hold's first frame comes after 64.
    EXPECT_TRUE(StartsAtMost(Phase(run, 0), 64));
    EXPECT_GT(Phase(run, 1).front().count, 64);
    EXPECT_GE(Phase(run, 1).front().red, 62);
    EndsOnItsLastFrame(run, 1, [](const Shown &s) { return s.time > 1730; }, "hold");
    EndsOnItsLastFrame(run, 2, [](const Shown &s) { return s.time - 1730 > 64; }, "fade-out");
    EXPECT_EQ(run.redAfter, 0);
    // About 80 seconds at 30 ticks a second.
    EXPECT_NEAR(run.frames.back().count, 1795 / 0.75, 3);
}

TEST(ScenePlayback, FourScreensStartsAtTick70AndCountsItsFadeOutFromTheLastHoldFrame)
{
    Playback run = Play(fourScreensPlayback, 0, 0);
    EXPECT_EQ(run.frames[0].count, 70);
    // The first step is 70 of 128: about 55 % brightness by the second frame.
    std::vector<Shown> fadeIn = Phase(run, 0);
    ASSERT_GE(fadeIn.size(), 2u);
    EXPECT_EQ(fadeIn[1].red, 63 * 70 / 128);
    EndsOnItsLastFrame(run, 0, [](const Shown &s) { return s.count > 128; }, "fade-in");
    EndsOnItsLastFrame(run, 1, [](const Shown &s) { return s.count > 2750; }, "hold");
    int32_t s0 = Phase(run, 1).back().count;
    EndsOnItsLastFrame(run, 2, [s0](const Shown &s) { return s.count - s0 > 128; }, "fade-out");
    EXPECT_EQ(run.redAfter, 0);
}

TEST(ScenePlayback, ChickenStopsItsFadeInShortAndHasTwoHolds)
{
    Playback run = Play(chickenPlayback, 0, 0);
    EXPECT_EQ(run.ended, (std::vector<int>{0, 1, 2, 3}));
    for (const Shown &s : run.frames)
        ASSERT_EQ(s.time, float(int(s.count * 0.49))) << s.count;
    EndsOnItsLastFrame(run, 0, [](const Shown &s) { return s.time > 125; }, "fade-in");
    EndsOnItsLastFrame(run, 1, [](const Shown &s) { return s.time > 491; }, "first hold");
    EndsOnItsLastFrame(run, 2, [](const Shown &s) { return s.time > 676; }, "second hold");
    EndsOnItsLastFrame(run, 3, [](const Shown &s) { return s.time - 686 > 64; }, "fade-out");
    // The last fade-in step is 126 or so of 128: the palette stays just short.
    for (const Shown &s : Phase(run, 1))
        ASSERT_EQ(s.red, 62);
    // Until t reaches 686 the fade-out leaves the palette alone (its step 0
    // at t = 686 brings back the full colours for a moment).
    for (const Shown &s : Phase(run, 3)) {
        if (s.time <= 685) {
            ASSERT_EQ(s.red, 62) << s.time;
        }
    }
    EXPECT_EQ(run.redAfter, 0);
}

TEST(ScenePlayback, TunnelObjectPassagesStartAtTheirTimeAndHoldTheirSpan)
{
    struct Case {
        float start, end;
    };
    for (Case c : {Case{0, 200}, Case{200, 400}, Case{400, 750}}) {
        Playback run = Play(tunnelObjectPlayback, c.start, c.end);
        ASSERT_FALSE(run.frames.empty());
        EXPECT_EQ(run.frames[0].count, int32_t(c.start));
        EXPECT_TRUE(StartsAtMost(Phase(run, 0), int32_t(c.start) + 32)) << c.start;
        EXPECT_GT(Phase(run, 1).front().count - c.start, 32) << c.start;
        // The hold lasts (end - start) - 40 ticks, the fade-out 32 more.
        int32_t holdBegan = Phase(run, 1).front().count;
        int32_t fadeBegan = Phase(run, 2).front().count;
        EXPECT_NEAR(fadeBegan - holdBegan, (c.end - c.start) - 40, 2) << c.start;
        EXPECT_NEAR(run.frames.back().count - fadeBegan, 32, 2) << c.start;
        EXPECT_NEAR(run.frames.back().count - c.start, (c.end - c.start) + 26, 3) << c.start;
        EXPECT_EQ(run.redAfter, 0);
    }
}

TEST(ScenePlayback, WordPassagesRunAtHalfSpeedAndHoldOnlyTheFirstTime)
{
    Playback first = Play(wordPlayback, 0, 40);
    for (const Shown &s : first.frames)
        ASSERT_EQ(s.time, s.count * 0.5f) << s.count;
    // The fade-in ends on the first frame drawn from 65 ticks on.
    EXPECT_TRUE(StartsAtMost(Phase(first, 0), 64));
    EXPECT_GE(Phase(first, 1).front().count, 65);
    EndsOnItsLastFrame(first, 1, [](const Shown &s) { return s.time > 40; }, "hold");
    float r = float(int(Phase(first, 1).back().time));
    EndsOnItsLastFrame(first, 2, [r](const Shown &s) { return s.time - r > 32; }, "fade-out");
    EXPECT_NEAR(first.frames.back().time, 72.5, 1);

    Playback second = Play(wordPlayback, 40, 80);
    EXPECT_EQ(second.frames[0].time, 40.0f);
    EXPECT_EQ(Phase(second, 1).size(), 1u);  // t is past 40 already
    EXPECT_NEAR(second.frames.back().time, 105.5, 1);
}

TEST(ScenePlayback, OpeningHoldsForItsMusicAndWhitesOutOver100Ticks)
{
    // The fixture module never passes position 3; the hold waits for its
    // position 2 past row 20 instead.
    PlaybackTiming timing = openingPlayback;
    timing.phases[1].musicPosition = 1;
    timing.phases[1].musicRow = 20;
    Playback run = Play(timing, 0, 0);
    std::vector<Shown> hold = Phase(run, 1);
    ASSERT_FALSE(hold.empty());
    for (size_t i = 0; i + 1 < hold.size(); i++)
        ASSERT_FALSE(hold[i].position > 1 && hold[i].row > 20) << i;
    EXPECT_TRUE(hold.back().position > 1 && hold.back().row > 20);
    std::vector<Shown> white = Phase(run, 2);
    EXPECT_NEAR(white.back().count - white.front().count, 100, 2);
    EXPECT_EQ(run.redAfter, 63);
}

TEST(ScenePlayback, KeyEndsEveryPhaseYetTheFadeOutStillBegins)
{
    // A key in the opening's fade-in: no more frames, the white-out begun,
    // the palette left partly faded in.
    Playback opening = Play(openingPlayback, 0, 0, 1.0);
    ASSERT_FALSE(opening.frames.empty());
    EXPECT_EQ(opening.frames.back().phase, 0);
    EXPECT_EQ(opening.ended, (std::vector<int>{0, 1, 2}));
    EXPECT_GT(opening.redAfter, 0);
    EXPECT_LT(opening.redAfter, 63);
    EXPECT_NEAR(opening.stepAfter, 0.0, 1e-4);  // (63 - 63) / 100: the white-out's increment

    // A key waiting from the start: nothing drawn, the screen black, and the
    // chicken's fade-out (64 steps, not the fade-in's 128) begun.
    Playback chicken = Play(chickenPlayback, 0, 0, 0);
    EXPECT_TRUE(chicken.frames.empty());
    EXPECT_EQ(chicken.ended, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(chicken.redAfter, 0);
    EXPECT_NEAR(chicken.stepAfter, 63 / 64.0, 1e-4);
}
