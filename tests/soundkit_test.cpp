// The sound kit and the music layer on the virtual clock: positions against
// an independent player, waits, timer rates, the fade-out, and whole runs of
// the program with good, broken and missing modules.
#include "display/host/host.h"
#include "music/music.h"
#include "music/timing.h"
#include "sys/clock.h"
#include "testing.h"

#include <cmath>
#include <gtest/gtest.h>
#include <xmp.h>

static std::string FixtureFile(const ScratchDir &dir)
{
    std::vector<uint8_t> xm = Test_fixtureModule();
    std::string path = dir.file("fixture.xm");
    Test_writeFile(path, std::string(xm.begin(), xm.end()));
    return path;
}

static std::vector<float> heard;
static void KeepAudio(const float *stereo, int frames) { heard.insert(heard.end(), stereo, stereo + frames * 2); }

class Kit : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override
    {
        Test_boot();
        Sound_startup();
        ASSERT_TRUE(Sound_detect());  // the virtual clock's recorder
        ASSERT_TRUE(Sound_init());
        musicPosition = musicRow = 0;
    }
    void TearDown() override
    {
        Sound_setCapture(nullptr);
        Sound_close();
    }
    void Play()
    {
        currentModule = Sound_loadModule(FixtureFile(dir).c_str());
        ASSERT_NE(currentModule, nullptr);
        Music_play();
    }
};

TEST_F(Kit, PositionsFollowAnIndependentPlayerTickForTick)
{
    std::vector<uint8_t> xm = Test_fixtureModule();
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, xm.data(), long(xm.size())), 0);
    ASSERT_EQ(xmp_start_player(ctx, CLOCK_RATE, 0), 0);
    Play();
    int64_t start = Clock_frames();
    int compared = 0;
    xmp_frame_info fi;
    for (int tick = 0; tick < 2000; tick++) {
        xmp_play_frame(ctx);
        xmp_get_frame_info(ctx, &fi);
        // The middle of the tick, well inside the block that holds it.
        Clock_waitUntil(start + int64_t(tick) * 960 + 480);
        MusicStatus s;
        ASSERT_TRUE(Sound_getPlayStatus(&s));
        if (tick < 6)
            continue;  // the first row: both players are just starting
        ASSERT_EQ(s.position, fi.pos) << "tick " << tick;
        ASSERT_EQ(s.row, fi.row) << "tick " << tick;
        compared++;
    }
    EXPECT_GE(fi.loop_count, 1);  // the comparison ran through the restart
    EXPECT_GT(compared, 1900);
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

TEST_F(Kit, WaitsTestBeforeTheyPoll)
{
    musicPosition = 3;
    musicRow = 50;
    int64_t before = Clock_frames();
    Music_waitPosition(2);
    Music_waitRow(50);
    EXPECT_EQ(Clock_frames(), before);  // no poll: no time passed

    Play();
    Music_waitPosition(0);
    // Position 0 has 32 rows: row 40 comes in the next position.
    musicRow = 0;
    Music_waitRow(40);
    EXPECT_EQ(musicPosition, 1u);
    EXPECT_EQ(musicRow, 40u);

    // The copies survive a module change until the next poll.
    Music_stopAndFree();
    Play();
    EXPECT_EQ(musicPosition, 1u);
    EXPECT_EQ(musicRow, 40u);
    Music_poll();
    EXPECT_EQ(musicPosition, 0u);
}

TEST_F(Kit, TimerRatesAndCallbacks)
{
    Timer_install(30000, Timer_frameTick);
    frameCount = 0;
    wavePhase = 0;
    Host_delay(1000);
    EXPECT_EQ(frameCount.load(), 30);
    EXPECT_EQ(wavePhase.load(), 0);

    Timer_install(70000, Timer_frameTickWave10);
    EXPECT_EQ(frameCount.load(), 30);  // a new rate leaves the counters as they are
    Host_delay(1000);
    EXPECT_EQ(frameCount.load(), 100);
    EXPECT_EQ(wavePhase.load(), 700);

    Timer_install(70000, Timer_frameTickWave6);
    Host_delay(1000);
    EXPECT_EQ(frameCount.load(), 170);
    EXPECT_EQ(wavePhase.load(), 1120);

    // Thousandths of a hertz: 32.5 Hz gives 65 ticks in two seconds.
    Timer_install(32500, Timer_frameTick);
    frameCount = 0;
    Host_delay(2000);
    EXPECT_EQ(frameCount.load(), 65);
}

static double Rms(const std::vector<float> &s, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count; i++)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(count));
}

TEST_F(Kit, FadeOutEndsAtVolumeOneStillPlaying)
{
    heard.clear();
    Sound_setCapture(KeepAudio);
    Play();
    Music_waitPosition(1);  // the square wave starts at position 1
    Host_delay(200);
    size_t loud = heard.size() - 9600;
    double full = Rms(heard, loud, 9600);
    ASSERT_GT(full, 0.05);
    int64_t before = Clock_frames();
    Music_fadeOut();
    EXPECT_EQ(Clock_frames() - before, 64 * 480);  // 64 steps of 10 ms
    Host_delay(100);
    double quiet = Rms(heard, heard.size() - 9600, 9600);
    EXPECT_GT(quiet, full / 80);
    EXPECT_LT(quiet, full / 50);
}

TEST_F(Kit, LoadFailuresCarryTheirCodes)
{
    EXPECT_EQ(Sound_loadModule(dir.file("missing.xm").c_str()), nullptr);
    EXPECT_STREQ(Sound_errorMessage(Sound_lastError()), "File does not exist");
    Test_writeFile(dir.file("junk.xm"), "Extended Module: but nothing after");
    EXPECT_EQ(Sound_loadModule(dir.file("junk.xm").c_str()), nullptr);
    EXPECT_STREQ(Sound_errorMessage(Sound_lastError()), "Invalid module file");
    EXPECT_STREQ(Sound_errorMessage(47), "No module is being played");
    EXPECT_STREQ(Sound_errorMessage(0), "OK");
}

// ---------------------------------------------------------------------------
// Whole runs of the program

static const std::string aubade = AUBADE_BUILD_DIR "/aubade";
static const std::string record = AUBADE_BUILD_DIR "/aubade-record";

TEST(Run, ABrokenModuleIsASoundErrorInTextMode)
{
    ScratchDir dir, tmp;
    Test_writeShow(dir, "Extended Module: garbage");
    ChildResult r = Test_runCommand({aubade}, dir.path,
                                    {"AUBADE_VIDEO=none", "AUBADE_CLOCK=virtual", "TMPDIR=" + tmp.path,
                                     "AUBADE_TRACE=" + dir.file("trace")});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Datafile decodet & processed\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.rfind("\n", r.out.size() - 2) + 1), "Sound error: Invalid module file\n");
    std::string trace = Test_readFile(dir.file("trace"));
    EXPECT_NE(trace.find(" mode text\n"), std::string::npos);
    EXPECT_EQ(tmp.list(), std::vector<std::string>{});
}

TEST(Run, ACancelledSetupMenuGoesOn)
{
    // Any argument opens the setup menu; without a terminal it is cancelled.
    ScratchDir dir, tmp;
    Test_writeShow(dir, "");
    ChildResult r = Test_runCommand({aubade, "setup"}, dir.path,
                                    {"AUBADE_VIDEO=none", "AUBADE_CLOCK=virtual", "AUBADE_KEY_AT=0",
                                     "TMPDIR=" + tmp.path});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Sit back and enjoy!\nUser exit!\n#---"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("First shown at KV33....\n"), std::string::npos);
    EXPECT_EQ(tmp.list(), std::vector<std::string>{});
}

TEST(Run, RecordingsAreTheSameEveryTime)
{
    // The first minute of the default show, twice.
    ScratchDir dir;
    for (const char *name : {"a", "b"}) {
        std::string base = dir.file(name);
        ChildResult r = Test_runCommand({record, "--until", "60", "--wav", base + ".wav", "--frames", base + "-frames",
                                         "--every", "5", "--trace", base + ".trace"},
                                        AUBADE_BUILD_DIR);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string a = Test_readFile(dir.file("a.wav"));
    EXPECT_GE(a.size(), 44u + 59 * 48000 * 4);
    EXPECT_EQ(a, Test_readFile(dir.file("b.wav")));
    EXPECT_EQ(Test_readFile(dir.file("a.trace")), Test_readFile(dir.file("b.trace")));
    ChildResult framesA = Test_runCommand({"/bin/ls", "a-frames"}, dir.path);
    ChildResult framesB = Test_runCommand({"/bin/ls", "b-frames"}, dir.path);
    // The first frame comes with the first display refresh, then one each 5 s.
    std::string expected = "t0000014.png\n";
    for (int ms = 5000; ms < 60000; ms += 5000) {
        char name[32];
        snprintf(name, sizeof name, "t%07d.png\n", ms);
        expected += name;
    }
    EXPECT_EQ(framesA.out, expected);
    EXPECT_EQ(framesA.out, framesB.out);
    for (const char *f : {"t0000014.png", "t0030000.png", "t0055000.png"})
        EXPECT_EQ(Test_readFile(dir.file(std::string("a-frames/") + f)),
                  Test_readFile(dir.file(std::string("b-frames/") + f)));
}
