// The CRT look: bands of rows per screen line with a darker gap, and a
// little glow along each line.
#include "display/host/crt.h"

#include <gtest/gtest.h>
#include <vector>

TEST(Crt, RowsPerLineFollowTheOutputWithinBounds)
{
    struct Case {
        int outputHeight, screenHeight, rows;
    } cases[] = {
        {200, 200, 2},   // even at its own size a line keeps its gap
        {400, 200, 2}, {600, 200, 3}, {720, 200, 4}, {800, 200, 4}, {1080, 200, 6},
        {960, 480, 2},   {1440, 480, 3}, {4000, 200, 8},  // very tall outputs are stretched instead
    };
    for (const Case &c : cases)
        EXPECT_EQ(Crt_rowsPerLine(c.outputHeight, c.screenHeight), c.rows) << c.outputHeight << "/" << c.screenHeight;
}

TEST(Crt, EveryLineIsABandEndingInADarkerGap)
{
    // A white screen three lines tall: the pattern of levels repeats at the
    // screen's line pitch, lit rows first and the gap last.
    for (int rows = CRT_MIN_ROWS; rows <= CRT_MAX_ROWS; rows++) {
        std::vector<uint32_t> screen(4 * 3, 0xFFFFFF), out(4 * 3 * rows);
        Crt_expand(screen.data(), 4, 3, rows, out.data());
        for (int y = 0; y < 3 * rows; y++) {
            int row = y % rows;
            uint32_t level = uint32_t(Crt_rowLevel(row, rows));
            uint32_t v = 255 * level >> 8;
            EXPECT_EQ(out[size_t(y) * 4 + 2], v << 16 | v << 8 | v) << rows << " rows, row " << y;
        }
        EXPECT_EQ(Crt_rowLevel(0, rows), 256) << rows;
        EXPECT_LE(Crt_rowLevel(rows - 1, rows), 128) << rows;  // the gap is clearly darker
        for (int r = 1; r < rows; r++)
            EXPECT_LE(Crt_rowLevel(r, rows), Crt_rowLevel(r - 1, rows)) << rows;
    }
}

TEST(Crt, EachPixelGlowsIntoItsNeighboursOnTheLine)
{
    // One lit pixel on a black line: three quarters stay, an eighth goes to
    // each side, nothing to other lines; channels keep apart.
    std::vector<uint32_t> screen(5 * 2, 0), out(5 * 2 * 2);
    screen[2] = 0xF08040;
    Crt_expand(screen.data(), 5, 2, 2, out.data());
    const uint32_t lit[5] = {0, 0x1E1008, 0xB46030, 0x1E1008, 0};
    for (int x = 0; x < 5; x++)
        EXPECT_EQ(out[x], lit[x]) << x;
    for (int i = 10; i < 20; i++)
        EXPECT_EQ(out[i], 0u) << i;  // line 1 and its band are dark
}
