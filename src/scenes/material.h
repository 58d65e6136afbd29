// Materials of the 3D scenes. The 3DS files only name the materials of their
// faces; a face is drawn only once the program has made a material of that
// name, so every scene builds its materials from a table row before the kit
// compiles the world. Textures are 256 x 256 palette indices from PCX entries
// of the archive, or blank ones that the playback fills.
#pragma once
#include "scenes/kit3d/kit3d.h"

#include <cstdint>

constexpr int32_t TEXTURE_PIXELS = 65536;  // 256 x 256 texels, row-major
constexpr int MATERIAL_MAX = 8;            // most materials in one scene (four screens)

enum MaterialTexture {
    MATERIAL_PCX,            // Material_loadTexture of the entry
    MATERIAL_PCX_DYNAMIC,    // Material_loadDynamicTexture: dynamicTexture points to it
    MATERIAL_BLANK,          // all 0 with the DAC's palette; the playback writes it
    MATERIAL_BLANK_DYNAMIC,  // the same, and dynamicTexture points to it
};

struct MaterialRow {
    const char *name;         // as the faces of the scene file name it
    float ambient[3];         // red, green, blue 0..1; stored, unshaded drawing ignores them
    float diffuse[3];
    float specular[3];
    MaterialTexture texture;
    const char *entry = nullptr;  // PCX entry for the PCX kinds
};

struct SceneMaterials {
    float light;              // ambient light 0..1, the same for red, green and blue
    int count;                // rows used, 1..MATERIAL_MAX
    MaterialRow rows[MATERIAL_MAX];
};

// The texture the running playback redraws every frame (opening APE, greetings
// COPPER, chicken BRASS); valid while the scene's world exists.
extern uint8_t *dynamicTexture;
// The texels of each material of the current scene, in table order, so that
// a playback can rewrite the blank ones; valid while the world exists.
extern uint8_t *materialPixels[MATERIAL_MAX];

extern const SceneMaterials openingMaterials, greetingsMaterials, fourScreensMaterials,
    tunnelObjectMaterials, chickenMaterials, wordMaterials, closingMaterials;

// The value of a material flag or texture type name ("MAPPING" is 0x80),
// ignoring the case of a-z; 0 for an unknown or missing name.
unsigned Material_flagValue(const char *name);
// Gives the material the first n texels decoded from a PCX entry and the
// entry's palette; returns the texels, which the kit owns from then on. A
// missing entry, or one too short for n texels and its palette, ends the
// program.
uint8_t *Material_loadTexture(const char *entry, KitMaterial *material, int32_t n, const uint8_t *data);
uint8_t *Material_loadDynamicTexture(const char *entry, KitMaterial *material, int32_t n, const uint8_t *data);
// A height map from the file at path, if there is one.
void Material_loadBumpMap(const char *path, KitMaterial *material);
// Frees the buffers of textures the kit refused; the kit's release calls it.
void Material_freeRefused();
// The ambient light and every material of the table, added to sceneWorld.
void Material_setupScene(const SceneMaterials &table);

void OpeningScene_setupMaterials();
void GreetingsScene_setupMaterials();
void FourScreensScene_setupMaterials();
void TunnelObjectScene_setupMaterials();
void ChickenScene_setupMaterials();
void WordScene_setupMaterials();
void ClosingScene_setupMaterials();
