// The entry sequence: banner, start-up checks and their refusals, the groups
// a keystroke skips, the module changes, and the closing text.
#include "app/checks.h"
#include "app/demo.h"
#include "display/host/vpc.h"
#include "sys/fatal.h"
#include "testing.h"

#include <cstring>
#include <sstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

static const std::string aubade = AUBADE_BUILD_DIR "/aubade";

// The memory check is tested by refusing memory on purpose. In a build with
// AddressSanitizer, malloc then returns nullptr as C says, instead of ending
// the program with a report; nothing calls this in other builds.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

static const char banner[] =
    "#----------------------------------------------------------------------#\n"
    "|                  Imra presents I M R A a.k.a Aubade                  |\n"
    "#----------------------------------------------------------------------#\n"
    "\n";
static const char checks[] =
    "Sufficient amount of mem found\n"
    "VESA 2.0 or complient found...\n"
    "Loading data.......";
static const char endText[] =
    "#----------------------------------------------------------------------#\n"
    "|                     You have been watching an Imra demo              |\n"
    "#----------------------------------------------------------------------#\n"
    "\n"
    "Fast credits fly to: \n"
    "All code, 3D scenes, textures : Halvard\n"
    "Weird background noises       : Ragne & Tobias\n"
    "3D action, On-Screen GfX      : Sunniva\n"
    "On-Screen GfX                 : Oskar\n"
    "\n"
    "First shown at KV33....\n";

TEST(EndText, ElevenLinesAlignedOnColumn31)
{
    ChildResult r = Test_runChild(Demo_printEndText);
    EXPECT_EQ(r.out, endText);
    int lines = 0;
    for (size_t start = 0; start < r.out.size(); lines++) {
        size_t end = r.out.find('\n', start);
        std::string line = r.out.substr(start, end - start);
        if (lines >= 5 && lines <= 8) {
            EXPECT_EQ(line.find(':'), 30u) << line;
        }
        start = end + 1;
    }
    EXPECT_EQ(lines, 11);
}

static std::vector<std::string> DemoEnv(const ScratchDir &tmp, const std::string &trace)
{
    return {"AUBADE_VIDEO=none", "AUBADE_CLOCK=virtual", "AUBADE_KEY_AT=0", "TMPDIR=" + tmp.path,
            "AUBADE_TRACE=" + trace};
}

TEST(Demo, AKeyBeforeTheShowSkipsEveryGroupButChangesEveryModule)
{
    ScratchDir show, tmp, traceDir;
    Test_writeShow(show, "");
    std::string trace = traceDir.file("trace");
    ChildResult r = Test_runCommand({aubade}, show.path, DemoEnv(tmp, trace));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(banner) + checks + "Datafile decodet & processed\n" +
                         "CPU is 80586. This rules. Sit back and enjoy!\n" + endText);
    EXPECT_EQ(tmp.list(), std::vector<std::string>{});  // the private directory is gone

    std::string t = Test_readFile(trace);
    for (int g = 1; g <= 10; g++) {
        EXPECT_NE(t.find("group " + std::to_string(g) + " skipped"), std::string::npos) << g;
        EXPECT_EQ(t.find("group " + std::to_string(g) + " begin"), std::string::npos) << g;
    }
    // Events in order, whatever the clock times in front of them.
    std::vector<std::string> order = {"module load kv33tune.xm", "mode 13h", "module play", "module fadeout",
                                      "module stop", "module load kv33tun2.xm", "module play",
                                      "module fadeout", "module stop", "module load today.xm",
                                      "module play", "mode text", "module stop"};
    size_t at = 0;
    for (const std::string &e : order) {
        size_t found = t.find(" " + e + "\n", at);
        ASSERT_NE(found, std::string::npos) << e;
        at = found + 1;
    }
    // Each line starts with the clock time in seconds.
    EXPECT_EQ(t.find("0.0000 "), 0u);
}

// The default archive's whole show on the virtual clock. The credits scroll
// until a key, which comes well after they have begun.
TEST(Demo, AKeyOnlyDuringTheCreditsLetsEveryGroupRun)
{
    ScratchDir tmp, traceDir;
    std::string trace = traceDir.file("trace");
    std::vector<std::string> env = DemoEnv(tmp, trace);
    env[2] = "AUBADE_KEY_AT=650";
    ChildResult r = Test_runCommand({aubade}, AUBADE_BUILD_DIR, env);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string t = Test_readFile(trace);
    for (int g = 1; g <= 10; g++)
        EXPECT_NE(t.find("group " + std::to_string(g) + " begin"), std::string::npos) << g;
    size_t group10 = t.find("group 10 begin"), key = t.find(" key\n");
    EXPECT_NE(key, std::string::npos);
    EXPECT_GT(key, group10);
}

TEST(Demo, WithoutTheArchiveTheProgramEndsWithStatus2)
{
    ScratchDir empty, tmp, traceDir;
    ChildResult r = Test_runCommand({aubade}, empty.path, DemoEnv(tmp, traceDir.file("t")));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, std::string(banner) + checks + "Something is wrong. File not opened\n");
    EXPECT_EQ(empty.list(), std::vector<std::string>{});
    EXPECT_EQ(tmp.list(), std::vector<std::string>{});
}

TEST(Demo, AMissingModuleIsASoundError)
{
    ScratchDir dir, tmp, traceDir;
    std::vector<uint8_t> xm = Test_fixtureModule();
    std::string good(xm.begin(), xm.end());
    Test_writeFile(dir.file("bindat.imc"), Test_makeArchive({{"kv33tune.xm", good}, {"kv33tun2.xm", good}}));
    ChildResult r = Test_runCommand({aubade}, dir.path, DemoEnv(tmp, traceDir.file("t")));
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.out.ends_with("Sound error: File does not exist\n")) << r.out;
    EXPECT_EQ(tmp.list(), std::vector<std::string>{});
}

// The refusals end with status 0 and print nothing after their message.
TEST(Demo, RefusalsEndWithStatus0)
{
    struct Case {
        const char *what;
        std::function<void()> setUp;
        std::string out;
    };
    auto card = [](bool hasVbe, const char *signature) {
        VpcCard c = Vpc_defaultCard();
        c.hasVbe = hasVbe;
        memcpy(c.signature, signature, 4);
        Vpc_installCard(c);
    };
    const Case cases[] = {
        {"not enough memory",
         [] {
             // Leave a little headroom above what the process maps now, but not 12 MB.
             FILE *f = fopen("/proc/self/statm", "r");
             unsigned long pages = 0;
             if (!f || fscanf(f, "%lu", &pages) != 1)
                 abort();
             fclose(f);
             rlim_t limit = pages * 4096 + 6 * 1024 * 1024;
             struct rlimit rl = {limit, limit};
             setrlimit(RLIMIT_AS, &rl);
         },
         std::string(banner) + "Sorry. Not enough mem (12mb) available\n"},
        {"no VBE", [&] { card(false, "VESA"); },
         std::string(banner) + "Sufficient amount of mem found\nSorry. Vesa 2.0 is required to watch this demo\n"},
        {"not signed VESA", [&] { card(true, "VBE2"); },
         std::string(banner) + "Sufficient amount of mem found\nSorry. Vesa 2.0 is required to watch this demo\n"},
        {"a 386", [] { Vpc_setProcessorClass(3); },
         std::string(banner) + checks + "Datafile decodet & processed\n" +
             "*CPU is 80386. I'm terribly sorry, but I won't let this demo run on\n" +
             " a 386, due to the fact that it would look really horrible.\n"},
    };
    ScratchDir show;
    Test_writeShow(show, "");
    for (const Case &c : cases) {
        ChildResult r = Test_runChild([&] {
            if (chdir(show.path.c_str()) != 0)
                _exit(126);
            Test_boot();
            c.setUp();
            char name[] = "aubade";
            char *argv[] = {name, nullptr};
            Demo_run(1, argv);
        });
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST(Checks, ProcessorClassesAndMemory)
{
    struct Case {
        int cls;
        const char *out;
    } cases[] = {
        {4, "CPU is 80486. It may not be perfect...Running it anyway\n"},
        {5, "CPU is 80586. This rules. Sit back and enjoy!\n"},
        {6, ""},
        {0, ""},
    };
    for (const Case &c : cases) {
        ChildResult r = Test_runChild([&] {
            Test_boot();
            Vpc_setProcessorClass(c.cls);
            Demo_checkCpu();
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out) << c.cls;
    }
    EXPECT_FALSE(Demo_checkMemory(DEMO_MEMORY_NEEDED));
    EXPECT_TRUE(Demo_checkMemory(size_t(1) << 62));
}

TEST(Checks, FatalMessage)
{
    ChildResult r = Test_runChild([] { Demo_fatal("Scene file not found"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n\nFATAL! : Scene file not found\n");
}

// A key pressed while the opening scene plays, on the default archive: the
// scene stops at once, and every later group is skipped because the key is
// tested again before each one; the module changes still happen in full.
TEST(Demo, AKeyInTheMiddleOfThePartSkipsEveryLaterGroup)
{
    ScratchDir tmp, traceDir;
    std::string trace = traceDir.file("trace");
    std::vector<std::string> env = DemoEnv(tmp, trace);
    env[2] = "AUBADE_KEY_AT=15";
    ChildResult r = Test_runCommand({aubade}, AUBADE_BUILD_DIR, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(endText)) << r.out;
    std::string t = Test_readFile(trace);
    // The course after the first group began, times aside.
    std::vector<std::string> course;
    double keyAt = -1, fadeAt = -1;
    bool after = false;
    std::istringstream in(t);
    std::string line;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        std::string event = line.substr(space + 1);
        after |= event == "group 1 begin";
        if (!after)
            continue;
        if (event == "key")
            keyAt = std::stod(line.substr(0, space));
        if (event == "module fadeout" && fadeAt < 0)
            fadeAt = std::stod(line.substr(0, space));
        if (event.starts_with("group ") || event.starts_with("module ") || event == "key")
            course.push_back(event);
    }
    std::vector<std::string> expected = {"group 1 begin",      "key",
                                         "group 2 skipped",    "group 3 skipped",
                                         "group 4 skipped",    "group 5 skipped",
                                         "module fadeout",     "module stop",
                                         "module load kv33tun2.xm", "module play",
                                         "group 6 skipped",    "group 7 skipped",
                                         "group 8 skipped",    "group 9 skipped",
                                         "module fadeout",     "module stop",
                                         "module load today.xm", "module play",
                                         "group 10 skipped",   "module stop"};
    EXPECT_EQ(course, expected) << t;
    // The key came in the middle of the scene, which stopped there: the
    // first module fades out within a second of it, not at the scene's cue.
    EXPECT_NEAR(keyAt, 15, 0.1);
    EXPECT_GT(fadeAt, keyAt);
    EXPECT_LT(fadeAt - keyAt, 1.0);
}
