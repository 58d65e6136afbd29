// Palette compile: a shared palette kept index for index, exact colours in
// first-use order when they fit, a deterministic quantizer when they do not,
// reserved entries left free.
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/palc.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

struct Texture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(65536, 0);
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);
};

// A world holding copies of the textures; materials are added in order, so
// the last one ends at the front of the list.
struct Compiled {
    KitWorld *world = Kit_createWorld();
    std::vector<KitMaterial *> materials;  // in the order given
    Compiled(const std::vector<Texture> &textures, int reserved = 0)
    {
        world->reservedColours = reserved;
        Kit_setRenderMode(world, 1);
        for (const Texture &t : textures) {
            KitMaterial *m = Kit_createMaterial("M", KIT_MAPPING, KIT_TEXTURE_PALETIZED8, 0);
            uint8_t *px = (uint8_t *)std::malloc(65536), *pal = (uint8_t *)std::malloc(768);
            std::memcpy(px, t.pixels.data(), 65536);
            std::memcpy(pal, t.palette.data(), 768);
            EXPECT_EQ(Kit_setTexture(m, 256, 256, px, pal), 0);
            Kit_addMaterial(world, m);
            materials.push_back(m);
        }
        EXPECT_EQ(Kit_compileMaterials(world), 0);
    }
    ~Compiled() { Kit_destroyWorld(world); }
    // The colour a texel shows through the world palette.
    uint32_t shown(size_t material, size_t texel) const
    {
        const uint8_t *c = world->palette + materials[material]->pixels[texel] * 3;
        return (uint32_t)c[0] << 12 | c[1] << 6 | c[2];
    }
};

static uint32_t Colour(const Texture &t, size_t texel)
{
    const uint8_t *c = &t.palette[t.pixels[texel] * 3];
    return (uint32_t)c[0] << 12 | c[1] << 6 | c[2];
}

static Texture Gradient(int seed)
{
    Texture t;
    uint32_t x = (uint32_t)seed * 2654435761u;
    for (int i = 0; i < 768; i++) {
        x = x * 1664525u + 1013904223u;
        t.palette[i] = (uint8_t)(x >> 26);  // 0-63
    }
    for (int p = 0; p < 65536; p++)
        t.pixels[p] = (uint8_t)((p * 31 + (p >> 8) * seed) & 255);
    return t;
}

TEST(KitPalette, SharedPaletteIsKeptIndexForIndex)
{
    Texture a = Gradient(1), b = Gradient(1);
    for (int p = 0; p < 65536; p++)
        b.pixels[p] = (uint8_t)(p & 63);  // uses only part of the palette
    Compiled c({a, b});
    EXPECT_EQ(std::memcmp(c.world->palette, a.palette.data(), 768), 0);
    EXPECT_EQ(std::memcmp(c.materials[0]->pixels, a.pixels.data(), 65536), 0);
    EXPECT_EQ(std::memcmp(c.materials[1]->pixels, b.pixels.data(), 65536), 0);
    EXPECT_EQ(c.materials[0]->palette, nullptr);  // freed once compiled
}

TEST(KitPalette, ColoursThatFitKeepTheirExactValuesInFirstUseOrder)
{
    Texture red, blue;
    red.palette[0] = 63;     // index 0 red
    red.palette[4] = 63;     // index 1 green
    blue.palette[2] = 63;    // index 0 blue: clashes with red's index 0
    blue.palette[3 * 5] = 63;
    blue.palette[3 * 5 + 1] = 63;  // index 5 yellow
    for (int p = 0; p < 65536; p++) {
        red.pixels[p] = (uint8_t)(p & 1);
        blue.pixels[p] = p < 1000 ? 5 : 0;
    }
    Compiled c({red, blue});  // blue was added last: it is first in the list
    const uint8_t expect[] = {0, 0, 63, 63, 63, 0, 63, 0, 0, 0, 63, 0};  // blue, yellow, red, green
    EXPECT_EQ(std::memcmp(c.world->palette, expect, sizeof expect), 0);
    for (size_t p : {0u, 1u, 999u, 1000u, 65535u}) {
        EXPECT_EQ(c.shown(0, p), Colour(red, p)) << p;
        EXPECT_EQ(c.shown(1, p), Colour(blue, p)) << p;
    }
    EXPECT_EQ(c.world->palette[12 * 3 - 1 + 1], 0);  // entries past the colours are black
}

TEST(KitPalette, TooManyColoursAreQuantizedCloselyAndDeterministically)
{
    std::vector<Texture> textures = {Gradient(1), Gradient(2), Gradient(3), Gradient(4)};
    Compiled a(textures), b(textures);
    // More than 256 distinct colours: the quantizer's brightness order, not first use.
    EXPECT_EQ(std::memcmp(a.world->palette, b.world->palette, 768), 0);
    for (size_t m = 0; m < textures.size(); m++)
        EXPECT_EQ(std::memcmp(a.materials[m]->pixels, b.materials[m]->pixels, 65536), 0);
    double total = 0;
    int worst = 0;
    for (size_t m = 0; m < textures.size(); m++)
        for (size_t p = 0; p < 65536; p += 7) {
            uint32_t want = Colour(textures[m], p), got = a.shown(m, p);
            int e = 0;
            for (int s = 0; s < 18; s += 6) {
                int d = (int)(want >> s & 63) - (int)(got >> s & 63);
                e += d * d;
            }
            total += e;
            worst = std::max(worst, e);
        }
    double mean = total / (textures.size() * (65536 / 7 + 1));
    // 1024 scattered colours in 256 entries: a uniform 6 x 6 x 7 grid would
    // leave a mean squared error near 25.
    EXPECT_LT(mean, 20.0);
    EXPECT_LT(worst, 100);
    // The palette runs from dark to light, but the brightest entry is 254:
    // 255 is the pictures' transparent index, so it holds the next brightest.
    auto brightness = [&](int i) {
        const uint8_t *p = a.world->palette + i * 3;
        return p[0] + p[1] + p[2];
    };
    for (int i = 1; i < 254; i++)
        EXPECT_LE(brightness(i - 1), brightness(i)) << i;
    EXPECT_LE(brightness(253), brightness(255));
    EXPECT_LE(brightness(255), brightness(254));  // among equals the lower index is the brightest
}

TEST(KitPalette, ReservedEntriesStayFree)
{
    std::vector<Texture> textures = {Gradient(1), Gradient(2)};
    Compiled c(textures, 16);
    for (size_t m = 0; m < textures.size(); m++)
        for (size_t p = 0; p < 65536; p++)
            ASSERT_LT(c.materials[m]->pixels[p], 240);
    for (int i = 240 * 3; i < 768; i++)
        EXPECT_EQ(c.world->palette[i], 0);
    // A single texture that uses index 250 cannot keep its indices either.
    Texture high = Gradient(5);
    Compiled d({high}, 16);
    for (size_t p = 0; p < 65536; p++)
        ASSERT_LT(d.materials[0]->pixels[p], 240);
}

TEST(KitPalette, QuantizerKeepsFewColoursExactly)
{
    std::vector<PalcColour> colours = {{1 << 12 | 2 << 6 | 3, 5}, {63 << 12, 1}, {0, 100}};
    std::vector<uint8_t> p = Palc_quantize(colours, 8);
    // Dark to light, the brightest one before the last.
    const uint8_t expect[] = {0, 0, 0, 63, 0, 0, 1, 2, 3};
    ASSERT_EQ(p.size(), sizeof expect);
    EXPECT_EQ(std::memcmp(p.data(), expect, sizeof expect), 0);
}
