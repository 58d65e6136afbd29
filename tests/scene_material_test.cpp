// Materials and textures: the flag names, the resample table, textures from
// PCX entries (whatever size their header says), blank and redrawn
// textures, the material step of a scene table row, the optional bump-map
// file, and the failures of texture entries that are missing or too short.
#include "scenes/material.h"
#include "scenes/scene.h"
#include "archive/archive.h"
#include "content/pictures/pcxw.h"
#include "display/palette.h"
#include "testing.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// A name matches only as a whole listed word in any case; a trailing space, a prefix such as
// "MAP", an empty string, an unknown word and a null pointer all give 0, and names may share a
// value (TEXTURE_MIPMAP and BUMP are both 8).
TEST(MaterialFlags, NamesGiveTheirValuesWithoutRegardToCase)
{
    struct Case {
        const char *name;
        unsigned value;
    };
    const Case cases[] = {
        {"NOTHING", 0},           {"MAPPING", 0x80},         {"mapping", 0x80},
        {"Mapping", 0x80},        {"TEXTURE_PALETIZED8", 1}, {"texture_paletized8", 1},
        {"TEXTURE_MIPMAP", 8},    {"BUMP", 8},               {"FLAT", 1},
        {"GOURAUD", 2},           {"PHONG", 4},              {"AMBIENT_MAPPING", 0x100},
        {"PERSPECTIVE", 0x200},   {"ZBUFFER", 0x400},        {"AUTOMATIC_BILINEAR", 0x800},
        {"AUTOMATIC_PERSPECTIVE", 0x1000}, {"TEXTURE_NONE", 0}, {"TEXTURE_RGB", 2},
        {"TEXTURE_BILINEAR", 0x10}, {"MAPPING ", 0},         {"MAP", 0},
        {"", 0},                  {"SHADED", 0},             {nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Material_flagValue(c.name), c.value) << (c.name ? c.name : "(none)");
    EXPECT_EQ(Material_flagValue("NOTHING") | Material_flagValue("MAPPING"), 0x80u);
}

TEST(ResampleTable, SpansTheWholeImageWithHalvesRoundingUp)
{
    // The builder writes through the global resampleTable, indexed v * 256 + u, so the global
    // points at this buffer only for the call and is reset before the local storage goes away.
    std::vector<uint16_t> table(65536);
    resampleTable = table.data();
    Scene_buildResampleTable();
    resampleTable = nullptr;
    struct Case {
        int v, u;
        int offset;
    };
    // Each entry is y * 320 + x with x = u * 320 / 256 and y = v * 200 / 256 rounded to nearest: v
    // = 16 gives 12.5, so y = 13; (255, 255) gives x = 318.75 and y = 199.2, so 199 * 320 + 319 =
    // 63999.
    const Case cases[] = {
        {0, 0, 0}, {0, 255, 319}, {255, 0, 63680}, {255, 255, 63999},
        {16, 0, 13 * 320},  // 12.5 rounds up
        {0, 2, 3},          // 2.5 rounds up
        {1, 1, 1 * 320 + 1}, {128, 128, 100 * 320 + 160},
    };
    for (const Case &c : cases)
        EXPECT_EQ(table[c.v * 256 + c.u], c.offset) << c.v << "," << c.u;
    for (uint16_t offset : table)
        ASSERT_LT(offset, 64000);
}

// A picture whose texels and palette are easy to predict.
static std::string Picture(int width, int height)
{
    // Texel (x, y) is (x * 7 + y * 3) % 251, so any texel can be recomputed from its index alone;
    // palette byte i is (i * 5) % 256, for example byte 3 is 15.
    Indexed p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            p.pixels.push_back(uint8_t((x * 7 + y * 3) % 251));
    for (int i = 0; i < 768; i++)
        p.palette[i] = uint8_t((i * 5) % 256);
    std::vector<uint8_t> bytes = Pcxw_encode(p);
    return std::string(bytes.begin(), bytes.end());
}

// Splits a flat index into x and y by the picture's width: with width 320, index 330 is x = 10, y
// = 1, giving (70 + 3) % 251 = 73.
static uint8_t PictureTexel(int width, int index)
{
    return uint8_t((index % width * 7 + index / width * 3) % 251);
}

// The archive in a scratch directory, loaded as the show's would be.
static void LoadArchive(const ScratchDir &dir, const std::vector<std::pair<std::string, std::string>> &entries)
{
    // The archive goes through the program's own load and directory steps and ends up in the
    // global archiveData, where the material calls look up entries.
    Test_writeFile(dir.file("test.imc"), Test_makeArchive(entries));
    archiveData = Archive_load(dir.file("test.imc").c_str());
    Archive_buildDirectory(archiveData);
}

static void CompileWorld()
{
    // Each step returns 0 on success, and the tests read the world palette only after all three.
    ASSERT_EQ(Kit_setRenderMode(sceneWorld, 1), 0);
    ASSERT_EQ(Kit_compileMeshes(sceneWorld), 0);
    ASSERT_EQ(Kit_compileMaterials(sceneWorld), 0);
}

TEST(MaterialTextures, TexelsAndPaletteComeFromTheEntry)
{
    Test_boot();
    ScratchDir dir;
    // A 320 x 240 picture: the texture is its first 65,536 decoded pixels,
    // rows of 320 folded into rows of 256.
    LoadArchive(dir, {{"square.pcx", Picture(256, 256)}, {"wide.pcx", Picture(320, 240)}});
    // The ambient light comes first and reaches the world's ambient channels, then the row count,
    // then one row per material; row order sets the materialPixels slot each texture fills.
    const SceneMaterials table = {0.25f, 2, {
        {"WIDE", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, MATERIAL_PCX_DYNAMIC, "wide.pcx"},
        {"SQUARE", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, MATERIAL_PCX, "square.pcx"},
    }};
    sceneWorld = Kit_createWorld();
    Material_setupScene(table);
    ASSERT_NE(materialPixels[0], nullptr);
    EXPECT_EQ(dynamicTexture, materialPixels[0]);
    int wrong[2] = {0, 0};
    // Counting mismatches gives one number per texture rather than thousands of failures; for the
    // 320-wide picture, index 256 is x = 256, y = 0, not the start of a second row.
    for (int i = 0; i < 65536; i++) {
        wrong[0] += materialPixels[0][i] != PictureTexel(320, i);
        wrong[1] += materialPixels[1][i] != PictureTexel(256, i);
    }
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
    EXPECT_EQ(sceneWorld->ambient[0], 0.25f);
    EXPECT_EQ(sceneWorld->ambient[2], 0.25f);
    // One palette shared by both textures: the world keeps every index and
    // its colour, the 8-bit file values reduced to 0..63.
    CompileWorld();
    for (int i = 0; i < 768; i++)
        ASSERT_EQ(sceneWorld->palette[i], ((i * 5) % 256) >> 2) << i;
    EXPECT_EQ(materialPixels[1][300], PictureTexel(256, 300));
    Scene_releaseKit();
    EXPECT_EQ(dynamicTexture, nullptr);
    EXPECT_EQ(materialPixels[0], nullptr);
}

TEST(MaterialTextures, BlankTexturesHoldZeroWithTheDacPalette)
{
    Test_boot();
    // Each entry gets distinct values within 0..63, so a palette copied from the DAC cannot be
    // mistaken for a zeroed one.
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, uint8_t(i % 64), uint8_t(63 - i % 64), uint8_t(i / 4));
    const SceneMaterials table = {0.5f, 2, {
        {"KEPT", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, MATERIAL_BLANK, nullptr},
        {"DRAWN", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, MATERIAL_BLANK_DYNAMIC, nullptr},
    }};
    sceneWorld = Kit_createWorld();
    Material_setupScene(table);
    ASSERT_NE(materialPixels[0], nullptr);
    EXPECT_NE(materialPixels[0], materialPixels[1]);
    // With no entry to read, the two blank rows still get separate buffers, and only the dynamic
    // one becomes dynamicTexture.
    EXPECT_EQ(dynamicTexture, materialPixels[1]);
    for (int i = 0; i < 65536; i++)
        ASSERT_EQ(materialPixels[0][i] | materialPixels[1][i], 0) << i;
    // Only entry 0 is used; the rest of the world palette is the first
    // texture's, which is the DAC as it was.
    CompileWorld();
    Palette dac;
    Pal_read(dac);
    EXPECT_EQ(memcmp(sceneWorld->palette, dac, 768), 0);
    Scene_releaseKit();
}

TEST(MaterialTextures, SceneTablesNameEveryMaterialInOrder)
{
    Test_boot();
    ScratchDir dir;
    LoadArchive(dir, {{"tiles.pcx", Picture(256, 256)}, {"tiles1.pcx", Picture(256, 256)},
                      {"camoufl2.pcx", Picture(256, 256)}});
    sceneWorld = Kit_createWorld();
    // The scene's table names tiles.pcx, tiles1.pcx and camoufl2.pcx, so the archive must hold
    // them first; a missing entry ends the program, as the bad-entry test shows.
    FourScreensScene_setupMaterials();
    // Each material joins the front of the world's list.
    std::vector<std::string> names;
    for (KitMaterial *m : sceneWorld->materials)
        names.push_back(Kit_materialName(m));
    // Front insertion reverses the table: APE is row 0 and COPPER the last row, so SILVER, second
    // here, is row 6, the slot checked below.
    EXPECT_EQ(names, (std::vector<std::string>{"COPPER", "SILVER", "PAT0003", "GRANITE", "GLASS", "CAMOUFLAGE",
                                               "BRASS", "APE"}));
    EXPECT_EQ(sceneWorld->ambient[1], 0.5f);
    for (int i = 0; i < 8; i++)
        EXPECT_NE(materialPixels[i], nullptr) << i;
    EXPECT_EQ(materialPixels[6][0], 0);  // SILVER is blank until the playback fills it
    Scene_releaseKit();
}

TEST(MaterialTextures, EveryRowNamesItsTexture)
{
    struct Row {
        const SceneMaterials *table;
        float light;
        std::vector<std::string> entries;  // "" for a blank texture
    };
    // Each row pairs a scene's table with its ambient light and the entry each material reads, in
    // row order; a null entry compares as "".
    const Row rows[] = {
        {&openingMaterials, 0.2f, {""}},
        {&greetingsMaterials, 0.5f, {"greet.pcx", "", "greet.pcx", "greetb.pcx", "greett.pcx"}},
        {&fourScreensMaterials, 0.5f, {"tiles.pcx", "tiles1.pcx", "camoufl2.pcx", "", "", "", "", "camoufl2.pcx"}},
        {&tunnelObjectMaterials, 0.2f, {"hule2.pcx"}},
        {&chickenMaterials, 0.5f, {"pizza.pcx", "hule4.pcx", ""}},
        {&wordMaterials, 0.2f, {"ape.pcx"}},
        {&closingMaterials, 0.5f, {"hule2.pcx"}},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.table->light, r.light);
        // The assert ends the test before the loop could index past the expected entries when the
        // counts differ.
        ASSERT_EQ(r.table->count, int(r.entries.size()));
        for (int i = 0; i < r.table->count; i++)
            EXPECT_EQ(r.table->rows[i].entry ? r.table->rows[i].entry : "", r.entries[i]) << r.table->rows[i].name;
    }
    // The three redrawn textures.
    EXPECT_EQ(openingMaterials.rows[0].texture, MATERIAL_BLANK_DYNAMIC);
    EXPECT_EQ(greetingsMaterials.rows[1].texture, MATERIAL_BLANK_DYNAMIC);
    EXPECT_EQ(chickenMaterials.rows[1].texture, MATERIAL_PCX_DYNAMIC);
}

TEST(MaterialTextures, BadEntriesEndTheProgramWithOneLine)
{
    struct Case {
        const char *what;
        std::string bytes;  // the entry "bad.pcx"; empty for none at all
        const char *message;
    };
    // A texture needs 65,536 texels but this picture holds 256, so decoding reaches the end of the
    // data first.
    std::string tiny = Picture(16, 16);  // 256 texels, then only the palette to run into
    const Case cases[] = {
        {"missing", "", "\n\nFATAL! : Texture bad.pcx is not in the data file.\n"},
        {"shorter than a header and palette", std::string(500, '\0'), "\n\nFATAL! : Texture bad.pcx is too short for a picture.\n"},
        {"too few texels", tiny, "\n\nFATAL! : Texture bad.pcx ends before all its texels.\n"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        // A bad entry ends the program, so each case runs in a child whose exit status and
        // captured output are compared.
        ChildResult r = Test_runChild([&] {
            Test_boot();
            std::vector<std::pair<std::string, std::string>> entries = {{"good.pcx", Picture(256, 256)}};
            // An empty string leaves bad.pcx out of the archive entirely, giving the missing case;
            // good.pcx keeps the archive from being empty.
            if (!c.bytes.empty())
                entries.push_back({"bad.pcx", c.bytes});
            LoadArchive(dir, entries);
            sceneWorld = Kit_createWorld();
            Material_loadTexture("bad.pcx", Kit_createMaterial("APE", 0x80, 1, 0), TEXTURE_PIXELS, archiveData);
        });
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, c.message) << c.what;
    }
}

TEST(MaterialBumpMap, ReadOnlyWhenTheFileExists)
{
    struct Case {
        const char *what;
        long length;  // bytes of the file "null"; -1 for no file
        int status;
        const char *out;
    };
    // Only a missing file is skipped silently; any file shorter than 65,536 bytes, including an
    // empty one, prints the loading line and then ends with status 1, while longer files load.
    const Case cases[] = {
        {"no file", -1, 0, ""},
        {"a full height map", 65536, 0, "Loading null for APE's bump map...\n"},
        {"a longer file", 70000, 0, "Loading null for APE's bump map...\n"},
        {"too short for 256 x 256", 100, 1, "Loading null for APE's bump map...\n\n\nFATAL! : Bump SUUUUUUUXXX\n"},
        {"empty", 0, 1, "Loading null for APE's bump map...\n\n\nFATAL! : Bump SUUUUUUUXXX\n"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        if (c.length >= 0)
            Test_writeFile(dir.file("null"), std::string(size_t(c.length), '\x40'));
        ChildResult r = Test_runChild([&] {
            Test_boot();
            // The bump map is opened by a relative name, so the child works inside the scratch
            // directory; status 126 marks a failed chdir, apart from the expected 0 or 1.
            if (chdir(dir.path.c_str()) != 0)
                _exit(126);
            sceneWorld = Kit_createWorld();
            KitMaterial *ape = Kit_createMaterial("APE", 0x80, 1, 0);
            Kit_addMaterial(sceneWorld, ape);
            Material_loadBumpMap("null", ape);
            // In the cases that load, destroying the world lets the child exit with status 0.
            Kit_destroyWorld(sceneWorld);
        });
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}
