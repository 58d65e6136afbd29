// The picture screens on the virtual clock, with the default archive's pictures.
#include "archive/archive.h"
#include "display/host/vpc.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/video.h"
#include "music/timing.h"
#include "sys/clock.h"
#include "testing.h"

#include <cmath>
#include <gtest/gtest.h>

class Picture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Test_boot();
        Sound_startup();
        ASSERT_TRUE(Sound_init());
        archiveData = Archive_load(AUBADE_BUILD_DIR "/bindat.imc");
        Archive_buildDirectory(archiveData);
        Vbe_queryController();
    }
    void TearDown() override
    {
        Sound_close();
        free(archiveDirectory);
        archiveDirectory = nullptr;
        archiveEntryCount = 0;
        free(archiveData);
    }
};

static Palette &Dac()
{
    static Palette p;
    Pal_read(p);
    return p;
}

// Whether every component is the fade-in's value at step k for one of the ks.
static bool IsFadeInStep(std::initializer_list<int> ks)
{
    for (int k : ks) {
        bool all = true;
        for (int j = 0; j < 768 && all; j++) {
            int v = int(std::trunc(double(k) * double(fadeSteps[j])));
            all = Dac()[j] == std::min<int>(v, savedPalette[j]);
        }
        if (all)
            return true;
    }
    return false;
}

TEST_F(Picture, LoadingPicturesStopOneStepShortOfTheirColours)
{
    Pic_showBoi2();
    EXPECT_EQ(Vpc_display().mode, VPC_MODE_LFB);
    EXPECT_TRUE(IsFadeInStep({44, 45}));
    EXPECT_NE(memcmp(Dac(), savedPalette, 768), 0);  // n = 45 never quite reaches the saved colours
    EXPECT_GE(frameCount.load(), 45);
    // The picture is in the frame buffer, row by row.
    VpcDisplay d = Vpc_display();
    int distinct[256] = {};
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 3)
            distinct[d.pixels[y * d.pitch + x]] = 1;
    int colours = 0;
    for (int c : distinct)
        colours += c;
    EXPECT_GT(colours, 64);
}

TEST_F(Picture, TheChapelWaitsForItsRowAndRunsOneStepLonger)
{
    musicPosition = 7;
    musicRow = 80;  // any position will do
    int64_t before = Clock_frames();
    Pic_showChapel();
    EXPECT_TRUE(IsFadeInStep({150, 151}));
    Pal_fadeInStep(151);
    EXPECT_EQ(memcmp(Dac(), savedPalette, 768), 0);
    // 151 ticks at 30 Hz, and not a poll more.
    double seconds = double(Clock_frames() - before) / CLOCK_RATE;
    EXPECT_GT(seconds, 151.0 / 30);
    EXPECT_LT(seconds, 151.0 / 30 + 0.2);
}

TEST_F(Picture, TheEndFadesOutToBlackAndKeepsItsMode)
{
    musicPosition = 31;
    musicRow = 20;
    Pic_showTheEnd();
    EXPECT_EQ(Vpc_display().mode, VPC_MODE_LFB);
    for (int j = 0; j < 768; j++)
        ASSERT_EQ(Dac()[j], 0);
    EXPECT_GE(frameCount.load(), 17);
}

TEST_F(Picture, OpeningPicturesLeaveThePaletteAlone)
{
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, 1, 2, 3);
    Pic_loadOpeningPictures();
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(openingPictures[i], nullptr);
        free(openingPictures[i]);
    }
    EXPECT_EQ(Dac()[0], 1);
    EXPECT_EQ(Dac()[767], 3);
}
