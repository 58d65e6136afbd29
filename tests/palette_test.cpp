// Palette fades: step values, their clamping, single-precision increments,
// and the brightest entry.
#include "display/palette.h"
#include "testing.h"

#include <gtest/gtest.h>

// Each test starts from Test_boot, so the DAC and the saved palette left by one test never reach
// the next.
class Fade : public ::testing::Test {
protected:
    void SetUp() override { Test_boot(); }
};

// Entry i gets (i / 4, 63 - i / 4, i % 64): every 6-bit value appears.
static void LoadRamp()
{
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, uint8_t(i / 4), uint8_t(63 - i / 4), uint8_t(i % 64));
}

// Every call reads the DAC again into the one static buffer, so a reference kept from an earlier
// call changes at the next call, and memcmp(Dac(), ...) sees the DAC as it is at that moment.
static Palette &Dac()
{
    static Palette p;
    Pal_read(p);
    return p;
}

TEST_F(Fade, StepsStartAndEndWhereTheyShould)
{
    LoadRamp();
    Palette ramp;
    Pal_read(ramp);
    Pal_saveAndBlack();
    for (int j = 0; j < 768; j++)
        ASSERT_EQ(Dac()[j], 0);
    EXPECT_EQ(memcmp(savedPalette, ramp, 768), 0);

    // Counts such as 45, 100 and 140 are not powers of two, so their single-precision increments
    // may leave a colour one short at step n; that is why the checks look at steps past n, where
    // the result must be clamped to the target.
    for (float n : {16.0f, 32.0f, 45.0f, 64.0f, 100.0f, 128.0f, 140.0f, 150.0f, 210.0f, 256.0f}) {
        int ni = int(n);
        Pal_fadeInBegin(n);
        Pal_fadeInStep(0);
        for (int j = 0; j < 768; j++)
            ASSERT_EQ(Dac()[j], 0) << n;
        for (int k : {ni + 1, ni + 50}) {
            Pal_fadeInStep(k);
            EXPECT_EQ(memcmp(Dac(), savedPalette, 768), 0) << n;
        }
        Pal_fadeOutBegin(n);
        Pal_fadeOutStep(0);
        EXPECT_EQ(memcmp(Dac(), savedPalette, 768), 0) << n;
        // The fade-out must be black from step n itself, and stay black however far past n the
        // step goes.
        for (int k : {ni, ni + 1, ni + 1000}) {
            Pal_fadeOutStep(k);
            for (int j = 0; j < 768; j++)
                ASSERT_EQ(Dac()[j], 0) << n << " k " << k;
        }
        Pal_whiteOutBegin(n);
        Pal_whiteOutStep(0);
        EXPECT_EQ(memcmp(Dac(), savedPalette, 768), 0) << n;
        // Only step n + 1 is checked, because at step n a component may still be one short of 63.
        Pal_whiteOutStep(ni + 1);
        for (int j = 0; j < 768; j++)
            ASSERT_EQ(Dac()[j], 63) << n;
        Pal_whiteInBegin(n);
        Pal_whiteInStep(0);
        for (int j = 0; j < 768; j++)
            ASSERT_EQ(Dac()[j], 63) << n;
        // No step of the white-in may dip below the saved colour on its way down from white.
        for (int k = 0; k <= ni + 1; k++) {
            Pal_whiteInStep(k);
            for (int j = 0; j < 768; j++)
                ASSERT_GE(Dac()[j], savedPalette[j]) << n << " k " << k;
        }
        EXPECT_EQ(memcmp(Dac(), savedPalette, 768), 0) << n;
    }
}

TEST_F(Fade, SinglePrecisionIncrementsFallJustShort)
{
    // Saved values s = 0..63 on entries 0..63, red only.
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, uint8_t(i % 64), 0, 0);
    Pal_saveAndBlack();

    Pal_fadeInBegin(45.0f);
    Pal_fadeInStep(45);
    Palette p;
    Pal_read(p);
    // At 45 steps the increment s / 45, multiplied by 45 and truncated, gives s - 1 for 47 and the
    // odd values 49..63, while 45 and 48 come out exact.
    EXPECT_EQ(p[47 * 3], 46);
    for (int s = 49; s <= 63; s += 2)
        EXPECT_EQ(p[s * 3], s - 1) << s;
    EXPECT_EQ(p[45 * 3], 45);
    EXPECT_EQ(p[48 * 3], 48);
    Pal_fadeInStep(46);
    Pal_read(p);
    for (int s = 0; s < 64; s++)
        EXPECT_EQ(p[s * 3], s);

    Pal_whiteOutBegin(45.0f);
    Pal_whiteOutStep(45);
    Pal_read(p);
    // The white-out goes from s up to 63: the even values 0..16 stop at 62 at step 45, while s = 1
    // already reaches 63.
    for (int s = 0; s <= 16; s += 2)
        EXPECT_EQ(p[s * 3], 62) << s;
    EXPECT_EQ(p[1 * 3], 63);
    Pal_whiteOutStep(46);
    Pal_read(p);
    for (int s = 0; s < 64; s++)
        EXPECT_EQ(p[s * 3], 63);

    // n = 100 falls short on other values.
    Pal_fadeInBegin(100.0f);
    Pal_fadeInStep(100);
    Pal_read(p);
    int short100 = 0;
    for (int s = 0; s < 64; s++) {
        EXPECT_GE(p[s * 3], s - 1);
        short100 += p[s * 3] == s - 1;
    }
    EXPECT_GT(short100, 0);
}

TEST_F(Fade, TheLatestBeginWins)
{
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, 40, 40, 40);
    Pal_saveAndBlack();
    // The second begin replaces the first: the increment is 40 / 80 = 0.5, so step 20 gives 10.
    // Under the first begin the DAC would already be clamped at 40.
    Pal_fadeInBegin(16.0f);
    Pal_fadeInBegin(80.0f);
    Pal_fadeInStep(20);
    EXPECT_EQ(Dac()[0], 10);
}

TEST_F(Fade, WhiteInFromWhiteEndsInTheSavedColours)
{
    LoadRamp();
    // The saved palette keeps the ramp while the DAC goes all to 63; a 32-step white-in with one
    // step more brings the DAC back to the ramp.
    Pal_saveAndWhite();
    for (int j = 0; j < 768; j++)
        ASSERT_EQ(Dac()[j], 63);
    Pal_whiteInBegin(32.0f);
    for (int k = 0; k <= 33; k++)
        Pal_whiteInStep(k);
    EXPECT_EQ(memcmp(Dac(), savedPalette, 768), 0);
}

TEST_F(Fade, BrightestIndexTakesTheLowestOfEquals)
{
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, 0, 0, 0);
    EXPECT_EQ(Pal_brightestIndex(), 0);
    Pal_setEntry(7, 30, 30, 30);
    Pal_setEntry(200, 63, 27, 0);
    Pal_setEntry(100, 10, 10, 10);
    // Entries 7 (30,30,30) and 200 (63,27,0) both sum to 90, and the lower index wins. Entry 255
    // (63,0,28) sums to 91 and takes the lead.
    EXPECT_EQ(Pal_brightestIndex(), 7);
    Pal_setEntry(255, 63, 0, 28);
    EXPECT_EQ(Pal_brightestIndex(), 255);
}
