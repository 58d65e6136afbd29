// The multi-screen part on the virtual clock with the show's archive and
// first module: with a key waiting it loads its pictures and draws nothing;
// played through, its phases last as long as their tick counts say, their
// frames are rich, and two runs show the same frames.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/palette.h"
#include "display/video.h"
#include "effects/effects.h"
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

TEST(MultiPart, KeyWaitingLoadsThePicturesAndDrawsNothing)
{
    ScratchDir dir;
    ChildResult r = Test_runChild([&] {
        Test_bootShow(true);
        Trace_open(dir.file("trace").c_str());
        Host_pressKey();
        Test_captureShown();
        Multi_run();
        Present_setCapture(nullptr);
        printf("end=%.4f\n", Clock_seconds());
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank;
        bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
        printf("drawn=%d clear=%d black=%d\n", drawn, clear, Test_dacBlack());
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
        Test_bootShow(true);
        Test_captureShown();
        Multi_run();
        Present_setCapture(nullptr);
        // Fade-in and run of the first two pictures; fade-in, run and fade-out of the third.
        const std::vector<int> middles[3] = {{16, 190}, {16, 190}, {16, 215, 418}};
        int picture = -1;
        size_t next = 0;
        int32_t last = 0;
        uint64_t all = 0;
        for (size_t i = 0; i < Test_shownFrames().size(); i++) {
            const ShownFrame &s = Test_shownFrames()[i];
            all = all * 31 + s.hash;
            if (i > 0 && s.ticks < Test_shownFrames()[i - 1].ticks) {  // frameCount reset: the next picture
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
        printf("frames=%zu all=%016llx clear=%d black=%d\n", Test_shownFrames().size(), (unsigned long long)all, clear,
               Test_dacBlack());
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
