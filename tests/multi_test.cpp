// The multi-screen part on the virtual clock with the show's archive and
// first module: with a key waiting it loads its pictures and draws nothing;
// played through, its phases last as long as their tick counts say, their
// frames are rich, and two runs show the same frames.
#include "effects/effects.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/host/clock.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/host/trace.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/music.h"
#include "music/timing.h"
#include "testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <vector>

// In a child: the virtual PC, the sound kit on the virtual clock, the show's
// archive with its first module playing, and the 320 x 200 mode.
static void BootShow()
{
    Test_boot();
    if (chdir(AUBADE_BUILD_DIR) != 0)
        _exit(126);
    archiveData = Archive_load("bindat.imc");
    Archive_buildDirectory(archiveData);
    Music_startup(1);
    Music_loadModule({"kv33tune.xm", "C:\\kv33tune.xm", "c:\\kv33tune.xm"});
    Video_setVgaMode();
    Music_play();
}

static bool DacBlack()
{
    Palette dac;
    Pal_read(dac);
    return std::all_of(dac, dac + 768, [](uint8_t v) { return v == 0; });
}

// What the screen shows at every presented frame of the part.
struct Shown {
    int32_t ticks;  // frameCount when presented
    int distinct;   // distinct palette indices on the screen
    bool blank;     // every index 0
    uint64_t hash;  // of the 64000 indices
};
static std::vector<Shown> shown;

static void OnFrame(const uint32_t *, int width, int)
{
    if (width != 320)
        return;
    bool seen[256] = {};
    uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < 64000; i++) {
        seen[vgaScreen[i]] = true;
        h = (h ^ vgaScreen[i]) * 1099511628211ull;
    }
    int distinct = int(std::count(seen, seen + 256, true));
    shown.push_back({frameCount, distinct, distinct == 1 && vgaScreen[0] == 0, h});
}

TEST(MultiPart, KeyWaitingLoadsThePicturesAndDrawsNothing)
{
    ScratchDir dir;
    ChildResult r = Test_runChild([&] {
        BootShow();
        Trace_open(dir.file("trace").c_str());
        Host_pressKey();
        Present_setCapture(OnFrame);
        Multi_run();
        Present_setCapture(nullptr);
        printf("end=%.4f\n", Clock_seconds());
        int drawn = 0;
        for (const Shown &s : shown)
            drawn += !s.blank;
        bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
        printf("drawn=%d clear=%d black=%d\n", drawn, clear, DacBlack());
        // The last picture was loaded: its palette is the one saved.
        Palette saved;
        memcpy(saved, savedPalette, sizeof saved);
        free(Pcx_load("multi3.pcx", 65536, archiveData));
        Palette dac;
        Pal_read(dac);
        printf("lastPictureSaved=%d\n", memcmp(saved, dac, sizeof dac) == 0);
        Trace_close();
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("drawn=0 clear=1 black=1\nlastPictureSaved=1\n"), std::string::npos) << r.out;
    // The music wait still runs to its cue; after it the seven phases take
    // no more than a few presented frames.
    std::string trace = Test_readFile(dir.file("trace"));
    size_t cue = trace.find(" wait position>=5 end");
    ASSERT_NE(cue, std::string::npos) << trace;
    double cueAt = atof(trace.c_str() + trace.rfind('\n', cue) + 1);
    double endAt = atof(r.out.c_str() + r.out.find("end=") + 4);
    EXPECT_GT(cueAt, 1.0);
    EXPECT_LT(endAt - cueAt, 0.5) << r.out;
}

// The part as the show plays it: for each picture, the highest tick count
// presented, and the frames halfway through each phase.
static std::string PlayWholePart()
{
    ChildResult r = Test_runChild([] {
        BootShow();
        Present_setCapture(OnFrame);
        Multi_run();
        Present_setCapture(nullptr);
        // Fade-in and run of the first two pictures; fade-in, run and fade-out of the third.
        const std::vector<int> middles[3] = {{16, 190}, {16, 190}, {16, 215, 418}};
        int picture = -1;
        size_t next = 0;
        int32_t last = 0;
        uint64_t all = 0;
        for (size_t i = 0; i < shown.size(); i++) {
            const Shown &s = shown[i];
            all = all * 31 + s.hash;
            if (i > 0 && s.ticks < shown[i - 1].ticks) {  // frameCount reset: the next picture
                if (picture >= 0)
                    printf("picture %d last ticks=%d\n", picture, last);
                picture++;
                next = 0;
            }
            last = s.ticks;
            if (picture >= 0 && next < middles[picture].size() && s.ticks >= middles[picture][next]) {
                printf("picture %d phase %zu ticks=%d distinct=%d hash=%016llx\n", picture, next, s.ticks,
                       s.distinct, (unsigned long long)s.hash);
                next++;
            }
        }
        printf("picture %d last ticks=%d\n", picture, last);
        bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
        printf("frames=%zu all=%016llx clear=%d black=%d\n", shown.size(), (unsigned long long)all, clear,
               DacBlack());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(MultiPart, PhasesLastTheirTicksAndFramesRepeat)
{
    std::string first = PlayWholePart();
    EXPECT_EQ(PlayWholePart(), first);
    printf("%s", first.c_str());
    std::istringstream lines(first);
    std::string line;
    int phases = 0;
    std::vector<int> lastTicks;
    while (std::getline(lines, line)) {
        if (size_t at = line.find("distinct="); at != std::string::npos) {
            phases++;
            EXPECT_GE(atoi(line.c_str() + at + 9), 32) << line;
        }
        if (size_t at = line.find("last ticks="); at != std::string::npos)
            lastTicks.push_back(atoi(line.c_str() + at + 11));
    }
    EXPECT_EQ(phases, 7);
    // The first two pictures end once a frame sees more than 350 ticks; the
    // third runs past 400 and fades out for 32 more. A frame is presented at
    // the next safe point, where a tick may have come since.
    ASSERT_EQ(lastTicks.size(), 3u);
    for (int picture : {0, 1}) {
        EXPECT_GE(lastTicks[picture], 351) << picture;
        EXPECT_LE(lastTicks[picture], 352) << picture;
    }
    EXPECT_GE(lastTicks[2], 401 + 32);
    EXPECT_LE(lastTicks[2], 402 + 32);
    EXPECT_NE(first.find("clear=1 black=1"), std::string::npos);
}
