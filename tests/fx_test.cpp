// The shared 2D helpers: the warp and its tables, the affine mapper in both
// of its walking orders, and the two rotate-and-zoom operations.
#include "effects/fx.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

typedef std::vector<uint8_t> Texture;

// A texture whose texels name their own row, or their own column.
static Texture RowTexture()
{
    Texture t(FX_TEXTURE_SIZE);
    for (int i = 0; i < FX_TEXTURE_SIZE; i++)
        t[i] = uint8_t(i >> 8);
    return t;
}

static Texture ColumnTexture()
{
    Texture t(FX_TEXTURE_SIZE);
    for (int i = 0; i < FX_TEXTURE_SIZE; i++)
        t[i] = uint8_t(i);
    return t;
}

// Any texture with varied texels.
static Texture Noise()
{
    Texture t(FX_TEXTURE_SIZE);
    uint32_t s = 12345;
    for (uint8_t &b : t) {
        s = s * 1664525 + 1013904223;
        b = uint8_t(s >> 24);
    }
    return t;
}

static void SetTables(int column, int row)
{
    memset(warpColumnOffsets, column, 256);
    memset(warpRowOffsets, row, 256);
}

TEST(WarpTables, OneTurnOfCosineAndSineAroundFourteen)
{
    Fx_buildWarpTables();
    struct Case {
        int i, column, row;
    } cases[] = {{0, 28, 14}, {32, 24, 24}, {64, 14, 28}, {128, 0, 14}, {192, 14, 0}, {224, 24, 4}};
    for (const Case &c : cases) {
        EXPECT_EQ(warpColumnOffsets[c.i], c.column) << c.i;
        EXPECT_EQ(warpRowOffsets[c.i], c.row) << c.i;
    }
    for (int i = 0; i < 256; i++) {
        EXPECT_LE(warpColumnOffsets[i], 28);
        EXPECT_LE(warpRowOffsets[i], 28);
    }
}

TEST(TextureWarp, ZeroTablesCopy)
{
    SetTables(0, 0);
    Texture source = Noise(), target(FX_TEXTURE_SIZE);
    for (int phase : {0, 77, 255}) {
        Fx_textureWarp(target.data(), source.data(), uint8_t(phase), uint8_t(phase * 3));
        EXPECT_EQ(target, source) << phase;
    }
}

// Texel (j, i) of the target against the rule, through textures that name
// their rows and columns.
TEST(TextureWarp, ReadsShiftedRowAndColumn)
{
    Fx_buildWarpTables();
    Texture rows = RowTexture(), columns = ColumnTexture(), target(FX_TEXTURE_SIZE);
    Fx_textureWarp(target.data(), rows.data(), 0, 0);
    EXPECT_EQ(target[0], 14);  // texel (0, 0) comes from row 14 ...
    Fx_textureWarp(target.data(), columns.data(), 0, 0);
    EXPECT_EQ(target[0], 28);  // ... and column 28

    for (auto [a, b] : {std::pair{0, 0}, {5, 200}, {255, 1}}) {
        Texture r(FX_TEXTURE_SIZE), c(FX_TEXTURE_SIZE);
        Fx_textureWarp(r.data(), rows.data(), uint8_t(a), uint8_t(b));
        Fx_textureWarp(c.data(), columns.data(), uint8_t(a), uint8_t(b));
        for (int j = 0; j < 256; j++)
            for (int i = 0; i < 256; i++) {
                ASSERT_EQ(r[j * 256 + i], uint8_t(j + warpRowOffsets[(b + j) & 255])) << a << " " << j << " " << i;
                ASSERT_EQ(c[j * 256 + i], uint8_t(i + warpColumnOffsets[(a + i) & 255])) << a << " " << j << " " << i;
            }
    }
}

// In place, a texel that wrapped round to one already rewritten reads the new value.
TEST(TextureWarp, InPlaceReadsRewrittenTexels)
{
    Texture t = ColumnTexture();
    SetTables(1, 0);  // every column moves one left
    Fx_textureWarp(t.data(), t.data(), 0, 0);
    for (int j : {0, 100, 255}) {
        EXPECT_EQ(t[j * 256 + 0], 1);
        EXPECT_EQ(t[j * 256 + 254], 255);
        EXPECT_EQ(t[j * 256 + 255], 1) << "column 0 was rewritten before column 255 read it";
    }

    t = RowTexture();
    SetTables(0, 1);  // every row moves one up
    Fx_textureWarp(t.data(), t.data(), 0, 0);
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[254 * 256 + 9], 255);
    EXPECT_EQ(t[255 * 256 + 9], 1) << "row 0 was rewritten before row 255 read it";

    // The part's own tables: in place and from a copy agree wherever nothing can wrap.
    Fx_buildWarpTables();
    Texture source = Noise(), copy(FX_TEXTURE_SIZE), inPlace = source;
    Fx_textureWarp(copy.data(), source.data(), 40, 90);
    Fx_textureWarp(inPlace.data(), inPlace.data(), 40, 90);
    // Offsets reach 28, so only the last 28 rows and columns can wrap.
    for (int j = 0; j < 228; j++)
        for (int i = 0; i < 228; i++)
            ASSERT_EQ(inPlace[j * 256 + i], copy[j * 256 + i]) << j << "," << i;
    EXPECT_NE(copy, inPlace);
}

// The rule for one pixel, straight from its definition.
static uint8_t MappedTexel(const Texture &tex, int32_t u0, int32_t v0, int32_t dudx, int32_t dvdx, int32_t dudy,
                           int32_t dvdy, int x, int y)
{
    uint32_t u = uint32_t(u0) + uint32_t(x) * uint32_t(dudx) + uint32_t(y) * uint32_t(dudy);
    uint32_t v = uint32_t(v0) + uint32_t(x) * uint32_t(dvdx) + uint32_t(y) * uint32_t(dvdy);
    return tex[((v >> 16) & 255) * 256 + ((u >> 16) & 255)];
}

TEST(TextureMap, IdentityCopiesAndTransposeSwaps)
{
    Texture tex = Noise(), target(FX_TEXTURE_SIZE);
    Fx_textureMap(target.data(), tex.data(), 0, 0, 65536, 0, 0, 65536, 32, 32, 256);
    EXPECT_EQ(target, tex);
    // |du/dx| <= |dv/dx|: the strip order
    Fx_textureMap(target.data(), tex.data(), 0, 0, 0, 65536, 65536, 0, 32, 32, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            ASSERT_EQ(target[y * 256 + x], tex[x * 256 + y]) << x << "," << y;
}

// Both walking orders against the rule, with steps that wrap, on an area
// narrower than the pitch: every pixel of the area is written, nothing else.
TEST(TextureMap, BlocksAndStripsFollowTheRule)
{
    struct Case {
        const char *what;
        int32_t u0, v0, dudx, dvdx, dudy, dvdy;
        int across, down;
    } cases[] = {
        {"blocks, turned a little", 123456, -987654, 60000, 20000, -20000, 60000, 37, 24},
        {"strips, turned steeply", -5, 7, -3000, 90000, -90000, -3000, 37, 24},
        {"strips, equal steps", 0, 0, 65536, -65536, 65536, 65536, 5, 3},
        {"blocks, coordinates overflow", 2147483000, -2147483000, 40000000, -39999999, 1234567, -7654321, 40, 25},
        {"strips, extreme steps", 0, 0, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, 40, 25},
    };
    Texture tex = Noise();
    for (const Case &c : cases) {
        std::vector<uint8_t> target(320 * 200 + 16, 0xEE);
        Fx_textureMap(target.data(), tex.data(), c.u0, c.v0, c.dudx, c.dvdx, c.dudy, c.dvdy, c.across, c.down, 320);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                bool inside = x < c.across * 8 && y < c.down * 8;
                uint8_t want = inside ? MappedTexel(tex, c.u0, c.v0, c.dudx, c.dvdx, c.dudy, c.dvdy, x, y) : 0xEE;
                ASSERT_EQ(target[y * 320 + x], want) << c.what << " at " << x << "," << y;
            }
        for (int i = 320 * 200; i < int(target.size()); i++)
            ASSERT_EQ(target[i], 0xEE) << c.what;
    }
}

// Which texel (row, column) a pixel of a rotate-and-zoom shows.
struct Texel {
    int row, column;
    bool operator==(const Texel &) const = default;
};

static void PrintTo(const Texel &t, std::ostream *os)
{
    *os << "(" << t.row << ", " << t.column << ")";
}

typedef void (*Rotozoom)(float, int32_t, int32_t, int32_t, const uint8_t *, uint8_t *);

static Texel Shown(Rotozoom op, int pitch, float angle, int32_t scale, int cx, int cy, int x, int y)
{
    Texture rows = RowTexture(), columns = ColumnTexture();
    std::vector<uint8_t> r(65536), c(65536);
    op(angle, scale, cx, cy, rows.data(), r.data());
    op(angle, scale, cx, cy, columns.data(), c.data());
    return {r[y * pitch + x], c[y * pitch + x]};
}

TEST(Rotozoom, TextureKeepsTexelZeroAtTheCentre)
{
    struct Case {
        float angle;
        int32_t scale;
        int cx, cy, x, y;
        Texel want;
    } cases[] = {
        // At angle 0 a pixel steps 54613/65536 texel across: 6 pixels reach just under 5.
        {0, 65536, 64, 64, 64, 64, {0, 0}},
        {0, 65536, 64, 64, 70, 64, {0, 4}},
        {0, 65536, 64, 64, 71, 64, {0, 5}},
        {0, 65536, 64, 64, 64, 70, {6, 0}},
        {0, 65536, 64, 64, 63, 63, {255, 255}},
        {0, -65536, 64, 64, 65, 65, {255, 255}},  // a negative scale turns half round
        {0, 131072, 192, 192, 200, 192, {0, 13}},
        {1.0f, -131072, 64, 64, 64, 64, {0, 0}},
        {2.5f, 30000, 192, 192, 192, 192, {0, 0}},
        {-0.7f, 100000, 10, 250, 10, 250, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Shown(Fx_rotozoomTexture, 256, c.angle, c.scale, c.cx, c.cy, c.x, c.y), c.want)
            << c.angle << " " << c.scale << " at " << c.x << "," << c.y;
}

TEST(Rotozoom, ScreenCentreWandersWithTheAngle)
{
    const float pi = 3.14159274f;
    struct Case {
        float angle;
        int32_t scale;
        int cx, cy, x, y;
        Texel want;
    } cases[] = {
        {0, 65536, 160, 100, 160, 100, {0, 0}},
        {0, 65536, 160, 100, 166, 100, {0, 4}},
        {0, -65536, 160, 100, 319, 199, {157, 123}},
        // Turned half round, the start point's y part is weighted by cos = -1:
        // the centre shows row -200 mod 256.
        {pi, 65536, 160, 100, 160, 100, {56, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Shown(Fx_rotozoomScreen, 320, c.angle, c.scale, c.cx, c.cy, c.x, c.y), c.want)
            << c.angle << " " << c.scale << " at " << c.x << "," << c.y;
}

TEST(Rotozoom, ScreenFillsExactlyTheScreen)
{
    Texture tex(FX_TEXTURE_SIZE, 7);
    std::vector<uint8_t> screen(64000 + 64, 0);
    Fx_rotozoomScreen(0.3f, -70000, 192, 192, tex.data(), screen.data());
    EXPECT_EQ(std::count(screen.begin(), screen.begin() + 64000, 7), 64000);
    EXPECT_EQ(std::count(screen.begin() + 64000, screen.end(), 0), 64);
}
