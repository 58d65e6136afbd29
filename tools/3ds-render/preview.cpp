// See preview.h.
#include "preview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Example: row 37, column 5 gives 2 ^ 0 = 2, which is even, so the texel is dark: 32 + 6 * 5 = 62.
// Values span 32-122 dark and 160-250 light, never 0.
uint8_t Preview_testTexel(int row, int column)
{
    bool light = ((row >> 4) ^ (column >> 4)) & 1;
    return uint8_t(light ? 160 + 6 * (row & 15) : 32 + 6 * (column & 15));
}

static bool Preview_setTestTexture(KitMaterial *material)
{
    // On success Kit_setTexture is handed both buffers; on any failure they are freed here.
    uint8_t *pixels = (uint8_t *)std::malloc(256 * 256), *palette = (uint8_t *)std::malloc(768);
    if (!pixels || !palette) {
        std::free(pixels);
        std::free(palette);
        return false;
    }
    for (int r = 0; r < 256; r++)
        for (int c = 0; c < 256; c++)
            pixels[r * 256 + c] = Preview_testTexel(r, c);
    for (int i = 0; i < 768; i++)
        palette[i] = uint8_t(i / 3 / 4);
    // Only a 0 return hands the buffers over; any other result leaves them to be freed below.
    if (Kit_setTexture(material, 256, 256, pixels, palette) == 0)
        return true;
    std::free(pixels);
    std::free(palette);
    return false;
}

// One material per name the faces use, in the order the objects name them.
static bool Preview_addMaterials(KitWorld *world)
{
    std::vector<std::string> names;
    // Empty names are skipped and repeated names kept once, so each distinct name gets exactly one
    // material.
    for (const KitObject *o : world->objects)
        for (const std::string &name : Kit_faceMaterialNames(o))
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    for (const std::string &name : names) {
        KitMaterial *material = Kit_createMaterial(name.c_str(), KIT_MAPPING, KIT_TEXTURE_PALETIZED8, 0);
        if (!material)
            return false;
        Kit_addMaterial(world, material);  // the world owns it from here
        // On failure the material already belongs to the world, so the caller's Preview_free
        // releases it.
        if (!Preview_setTestTexture(material))
            return false;
    }
    return true;
}

int Preview_load(PreviewScene *scene, const uint8_t *data, size_t size, std::string *error)
{
    // Preview_free runs on every failure path, including after partial creation, so it is called
    // on scenes with some pointers still null.
    Kit_startUp();
    scene->world = Kit_createWorld();
    scene->root = Kit_createKeyframer();
    scene->camera = Kit_createCamera("CAMERA");
    if (!scene->world || !scene->root || !scene->camera) {
        *error = "not enough memory";
        Preview_free(scene);
        return 1;
    }
    // The camera is attached to the world before the meshes and keyframer load.
    scene->world->camera = scene->camera;
    if (Kit_loadMeshesFromMemory(scene->world, data, size, error) != 0 ||
        Kit_loadKeyframerFromMemory(scene->root, scene->world, data, size, error) != 0) {
        Preview_free(scene);
        return 1;
    }
    Kit_setCameraAspect(scene->camera, 1.0f);
    // Each step runs only if every step before it returned success. The first failing step
    // supplies the error text.
    const char *failed = !Preview_addMaterials(scene->world)          ? "not enough memory for materials"
                         : Kit_setRenderMode(scene->world, 1) != 0   ? "render mode refused"
                         : Kit_compileMeshes(scene->world) != 0      ? "meshes do not compile"
                         : Kit_compileMaterials(scene->world) != 0   ? "materials do not compile"
                         : Kit_setViewport(scene->world, 0, PREVIEW_WIDTH - 1, 0, PREVIEW_HEIGHT - 1,
                                           PREVIEW_WIDTH) != 0      ? "no memory for the depth buffer"
                                                                     : nullptr;
    if (failed) {
        *error = failed;
        Preview_free(scene);
        return 1;
    }
    return 0;
}

void Preview_render(PreviewScene *scene, float t, uint8_t *frame)
{
    Kit_setKeyframerTime(scene->root, t);
    Kit_updateHierarchy(scene->root);
    // The frame is cleared to 0, so pixels no face covers stay index 0, the black background.
    std::memset(frame, 0, PREVIEW_WIDTH * PREVIEW_HEIGHT);
    Kit_beginFrame(scene->world);
    Kit_renderWorld(scene->world, frame);
    Kit_endFrame(scene->world);
}

void Preview_free(PreviewScene *scene)
{
    Kit_destroyWorld(scene->world);
    Kit_destroyKeyframer(scene->root);
    Kit_destroyCamera(scene->camera);
    *scene = {};
}
