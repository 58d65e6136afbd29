// See material.h. Every material is an unshaded mapped texture (flags
// NOTHING | MAPPING, one palette index per texel), so the colours in the
// tables are only stored; the picture comes from the texels alone.
#include "material.h"
#include "scene.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/palette.h"
#include "sys/dosfile.h"
#include "sys/fatal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

uint8_t *dynamicTexture;
uint8_t *materialPixels[MATERIAL_MAX];

struct FlagName {
    const char *name;
    unsigned value;
};

// Material flags and texture types share bit values; each name is only ever
// passed where its family belongs.
static const FlagName flagNames[] = {
    {"NOTHING", 0},
    {"FLAT", 0x0001},
    {"GOURAUD", 0x0002},
    {"PHONG", 0x0004},
    {"BUMP", 0x0008},
    {"MAPPING", 0x0080},
    {"AMBIENT_MAPPING", 0x0100},
    {"PERSPECTIVE", 0x0200},
    {"ZBUFFER", 0x0400},
    {"AUTOMATIC_BILINEAR", 0x0800},
    {"AUTOMATIC_PERSPECTIVE", 0x1000},
    {"TEXTURE_NONE", 0},
    {"TEXTURE_PALETIZED8", 0x01},
    {"TEXTURE_RGB", 0x02},
    {"TEXTURE_MIPMAP", 0x08},
    {"TEXTURE_BILINEAR", 0x10},
};

unsigned Material_flagValue(const char *name)
{
    if (!name)
        return 0;
    for (const FlagName &f : flagNames)
        if (strcasecmp(f.name, name) == 0)
            return f.value;
    return 0;
}

// Texture buffers the kit refused: the scene may still hold pointers to
// them, so they live until the kit is released, like the kit's own.
static uint8_t *refusedBuffers[2 * MATERIAL_MAX];
static int refusedCount;

static void SetTexture(KitMaterial *material, uint8_t *pixels, uint8_t *palette)
{
    if (Kit_setTexture(material, 256, 256, pixels, palette) == 0)
        return;
    printf("Invalid texture size.\n");
    if (refusedCount + 2 > int(sizeof refusedBuffers / sizeof refusedBuffers[0]))
        Demo_fatal("Too many textures refused.");
    refusedBuffers[refusedCount++] = pixels;
    refusedBuffers[refusedCount++] = palette;
}

void Material_freeRefused()
{
    for (int i = 0; i < refusedCount; i++)
        free(refusedBuffers[i]);
    refusedCount = 0;
}

[[noreturn]] static void TextureFatal(const char *entry, const char *problem)
{
    static char message[96];
    snprintf(message, sizeof message, "Texture %s %s.", entry, problem);
    Demo_fatal(message);
}

// Steps 1 to 4 of the loaders: the texels and the palette of the entry. The
// entry's header is not read: a texture is always 256 x 256, whatever
// picture the entry holds. The run-length data are decoded from byte 128
// until n texels are written, possibly into the palette bytes, but never
// past the entry.
static uint8_t *DecodeTexture(const char *entry, int32_t n, const uint8_t *data, uint8_t **palette)
{
    const ArchiveEntry *e = Archive_find(entry);
    if (!e)
        TextureFatal(entry, "is not in the data file");
    const uint8_t *bytes = data + e->offset;
    if (e->length < 128 + 768)
        TextureFatal(entry, "is too short for a picture");
    // The kit reads a whole 256 x 256 texture, whatever n the caller gives.
    uint8_t *pixels = (uint8_t *)Scene_allocate(size_t(std::max(n, TEXTURE_PIXELS)));
    memset(pixels, 0, size_t(std::max(n, TEXTURE_PIXELS)));
    if (!Pcx_decode(bytes, e->length, pixels, n))
        TextureFatal(entry, "ends before all its texels");
    *palette = (uint8_t *)Scene_allocate(768);
    const uint8_t *filePalette = bytes + e->length - 768;
    for (int i = 0; i < 768; i++)
        (*palette)[i] = uint8_t(filePalette[i] >> 2);  // 8-bit file colours to the DAC's 0..63
    return pixels;
}

uint8_t *Material_loadTexture(const char *entry, KitMaterial *material, int32_t n, const uint8_t *data)
{
    uint8_t *palette;
    uint8_t *pixels = DecodeTexture(entry, n, data, &palette);
    SetTexture(material, pixels, palette);
    return pixels;
}

uint8_t *Material_loadDynamicTexture(const char *entry, KitMaterial *material, int32_t n, const uint8_t *data)
{
    uint8_t *palette;
    uint8_t *pixels = DecodeTexture(entry, n, data, &palette);
    dynamicTexture = pixels;
    SetTexture(material, pixels, palette);
    return pixels;
}

void Material_loadBumpMap(const char *path, KitMaterial *material)
{
    FILE *f = Dos_open(path, "rb");
    if (!f)
        return;  // the usual case: no such file, no bump map, nothing said
    printf("Loading %s for %s's bump map...\n", path, Kit_materialName(material));
    long length = Archive_fileLength(f);
    uint8_t *heights = length >= 0 ? (uint8_t *)malloc(size_t(length) + 1) : nullptr;
    if (!heights) {
        fclose(f);
        Demo_fatal("Not Enough memory to load bump map");
    }
    size_t got = fread(heights, 1, size_t(length), f);
    fclose(f);
    // A file shorter than 256 x 256 heights is refused by the kit.
    if (Kit_makeBumpMap(material, heights, got, 256, 256, 1.0f) != 0)
        Demo_fatal("Bump SUUUUUUUXXX");
    free(heights);
}

// A texture that the playback fills: all 0, with the palette the DAC holds
// now (the loading picture's, or what the previous part left).
static uint8_t *BlankTexture(KitMaterial *material, bool dynamic)
{
    uint8_t *palette = (uint8_t *)Scene_allocate(768);
    Pal_read(palette);
    uint8_t *pixels = (uint8_t *)Scene_allocate(TEXTURE_PIXELS);
    memset(pixels, 0, TEXTURE_PIXELS);
    if (dynamic)
        dynamicTexture = pixels;
    SetTexture(material, pixels, palette);
    return pixels;
}

void Material_setupScene(const SceneMaterials &table)
{
    Kit_setAmbientLight(sceneWorld, table.light, table.light, table.light);
    for (int i = 0; i < table.count; i++) {
        const MaterialRow &row = table.rows[i];
        KitMaterial *material = Kit_createMaterial(
            row.name, Material_flagValue("NOTHING") | Material_flagValue("MAPPING"),
            Material_flagValue("TEXTURE_PALETIZED8"), 0);
        if (!material)
            Demo_fatal("Not enough memory for materials");
        Kit_setMaterialColours(material, row.ambient, row.diffuse, row.specular, 40.0f);
        switch (row.texture) {
        case MATERIAL_PCX:
            materialPixels[i] = Material_loadTexture(row.entry, material, TEXTURE_PIXELS, archiveData);
            break;
        case MATERIAL_PCX_DYNAMIC:
            materialPixels[i] = Material_loadDynamicTexture(row.entry, material, TEXTURE_PIXELS, archiveData);
            break;
        case MATERIAL_BLANK:
        case MATERIAL_BLANK_DYNAMIC:
            materialPixels[i] = BlankTexture(material, row.texture == MATERIAL_BLANK_DYNAMIC);
            break;
        }
        Kit_addMaterial(sceneWorld, material);
        Material_loadBumpMap("null", material);
    }
}

// "standard" colours: ambient black, a red diffuse, grey specular.
#define STANDARD .ambient = {0, 0, 0}, .diffuse = {0.7f, 0.2f, 0.3f}, .specular = {0.5f, 0.5f, 0.5f}
#define WHITE_DIFFUSE .ambient = {0, 0, 0}, .diffuse = {1, 1, 1}, .specular = {0.5f, 0.5f, 0.5f}

const SceneMaterials openingMaterials = {.light = 0.2f, .count = 1, .rows = {
    {.name = "APE", STANDARD, .texture = MATERIAL_BLANK_DYNAMIC},  // "start.pcx" turned and zoomed
}};

const SceneMaterials greetingsMaterials = {.light = 0.5f, .count = 5, .rows = {
    {.name = "APE", STANDARD, .texture = MATERIAL_PCX, .entry = "greet.pcx"},
    {.name = "COPPER", STANDARD, .texture = MATERIAL_BLANK_DYNAMIC},  // the previous frame, shrunk
    {.name = "BRASS", STANDARD, .texture = MATERIAL_PCX, .entry = "greet.pcx"},
    {.name = "GLASS", STANDARD, .texture = MATERIAL_PCX, .entry = "greetb.pcx"},
    {.name = "GRANITE", STANDARD, .texture = MATERIAL_PCX, .entry = "greett.pcx"},
}};

const SceneMaterials fourScreensMaterials = {.light = 0.5f, .count = 8, .rows = {
    {.name = "APE", STANDARD, .texture = MATERIAL_PCX, .entry = "tiles.pcx"},
    {.name = "BRASS", STANDARD, .texture = MATERIAL_PCX, .entry = "tiles1.pcx"},
    {.name = "CAMOUFLAGE", STANDARD, .texture = MATERIAL_PCX, .entry = "camoufl2.pcx"},
    {.name = "GLASS", STANDARD, .texture = MATERIAL_BLANK},    // a copy of GRANITE
    {.name = "GRANITE", STANDARD, .texture = MATERIAL_BLANK},  // the turning screen
    {.name = "PAT0003", STANDARD, .texture = MATERIAL_BLANK},  // the ripple screen
    {.name = "SILVER", STANDARD, .texture = MATERIAL_BLANK},   // "etv.pcx", written once
    {.name = "COPPER", .ambient = {0.5f, 0.5f, 0.5f}, .diffuse = {0.7f, 0.7f, 0.7f},
     .specular = {0.9f, 0.9f, 0.9f}, .texture = MATERIAL_PCX, .entry = "camoufl2.pcx"},
}};

const SceneMaterials tunnelObjectMaterials = {.light = 0.2f, .count = 1, .rows = {
    {.name = "APE", WHITE_DIFFUSE, .texture = MATERIAL_PCX, .entry = "hule2.pcx"},
}};

const SceneMaterials chickenMaterials = {.light = 0.5f, .count = 3, .rows = {
    {.name = "APE", STANDARD, .texture = MATERIAL_PCX, .entry = "pizza.pcx"},
    {.name = "BRASS", STANDARD, .texture = MATERIAL_PCX_DYNAMIC, .entry = "hule4.pcx"},  // rippled by the warp
    {.name = "COPPER", STANDARD, .texture = MATERIAL_BLANK},  // the frame just shown, shrunk
}};

const SceneMaterials wordMaterials = {.light = 0.2f, .count = 1, .rows = {
    {.name = "APE", WHITE_DIFFUSE, .texture = MATERIAL_PCX, .entry = "ape.pcx"},
}};

const SceneMaterials closingMaterials = {.light = 0.5f, .count = 1, .rows = {
    {.name = "APE", STANDARD, .texture = MATERIAL_PCX, .entry = "hule2.pcx"},
}};

void OpeningScene_setupMaterials() { Material_setupScene(openingMaterials); }
void GreetingsScene_setupMaterials() { Material_setupScene(greetingsMaterials); }
void FourScreensScene_setupMaterials() { Material_setupScene(fourScreensMaterials); }
void TunnelObjectScene_setupMaterials() { Material_setupScene(tunnelObjectMaterials); }
void ChickenScene_setupMaterials() { Material_setupScene(chickenMaterials); }
void WordScene_setupMaterials() { Material_setupScene(wordMaterials); }
void ClosingScene_setupMaterials() { Material_setupScene(closingMaterials); }
