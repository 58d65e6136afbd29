// One frame step of a 3D scene: keyframer time, hierarchy, clear, render
// into the frame buffer and the copy to the screen; also the overlay
// presentation and the mirror through the resample table that the
// greetings and chicken scenes do every frame.
#include "content/scenes/tds_writer.h"
#include "display/video.h"
#include "scenes/scene.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>

// A ring of textured quads round the camera, turning: about a screenful.
static TdsScene Ring(int segments)
{
    TdsMesh m;
    m.name = "RING";
    for (int s = 0; s <= segments; s++) {
        double a = 2 * M_PI * s / segments;
        float x = float(std::cos(a) * 8), y = float(std::sin(a) * 8);
        m.points.insert(m.points.end(), {x, y, -4, x, y, 4});
        m.uvs.insert(m.uvs.end(), {float(s) / segments * 8, 0, float(s) / segments * 8, 1});
    }
    TdsMaterialGroup g{"APE", {}};
    for (int s = 0; s < segments; s++) {
        uint16_t a = uint16_t(2 * s);
        m.faces.push_back({a, uint16_t(a + 1), uint16_t(a + 3)});
        m.faces.push_back({a, uint16_t(a + 3), uint16_t(a + 2)});
        g.faces.push_back(uint16_t(2 * s));
        g.faces.push_back(uint16_t(2 * s + 1));
    }
    m.groups = {g};
    TdsScene scene;
    scene.meshes = {m};
    TdsNode n;
    n.name = "RING";
    n.rotation = {{0, {0, 0, 0, 1}}, {100, {6.28f, 0, 0, 1}}};
    scene.nodes = {n};
    return scene;
}

// The world as a load leaves it, built straight through the kit.
static void BuildScene()
{
    static bool built;
    if (built)
        return;
    built = true;
    std::vector<uint8_t> bytes = TdsWriter_build(Ring(48));
    Kit_startUp();
    sceneWorld = Kit_createWorld();
    sceneKeyframer = Kit_createKeyframer();
    sceneCamera = Kit_createCamera("CAMERA");
    sceneWorld->camera = sceneCamera;
    Kit_loadMeshesFromMemory(sceneWorld, bytes.data(), bytes.size(), nullptr);
    Kit_loadKeyframerFromMemory(sceneKeyframer, sceneWorld, bytes.data(), bytes.size(), nullptr);
    KitMaterial *ape = Kit_createMaterial("APE", KIT_MAPPING, KIT_TEXTURE_PALETIZED8, 0);
    uint8_t *pixels = (uint8_t *)malloc(65536), *palette = (uint8_t *)malloc(768);
    for (int i = 0; i < 65536; i++)
        pixels[i] = uint8_t((i >> 8) ^ i);
    for (int i = 0; i < 768; i++)
        palette[i] = uint8_t(i / 12);
    Kit_setTexture(ape, 256, 256, pixels, palette);
    Kit_addMaterial(sceneWorld, ape);
    Kit_setRenderMode(sceneWorld, 1);
    Kit_compileMeshes(sceneWorld);
    Kit_compileMaterials(sceneWorld);
    Kit_setViewport(sceneWorld, 0, 319, 0, 199, 320);
    sceneFrameBuffer = (uint8_t *)malloc(SCENE_PIXELS);
    // The benchmark has no virtual PC: the screen is plain memory here.
    vgaScreen = (uint8_t *)malloc(SCENE_PIXELS);
}

static void BM_SceneFrameStep(benchmark::State &state)
{
    BuildScene();
    float t = 0;
    for (auto _ : state) {
        Scene_drawFrame(t, sceneFrameBuffer, true);
        Scene_present(sceneFrameBuffer);
        benchmark::DoNotOptimize(vgaScreen[32160]);
        t += 0.5f;
    }
    int drawn = 0;
    for (int i = 0; i < SCENE_PIXELS; i++)
        drawn += vgaScreen[i] != 0;
    state.counters["covered"] = double(drawn) / SCENE_PIXELS;  // share of the screen the ring drew
}
BENCHMARK(BM_SceneFrameStep);

static void BM_ScenePresentOverlay(benchmark::State &state)
{
    BuildScene();
    std::vector<uint8_t> picture(SCENE_PIXELS);
    for (int i = 0; i < SCENE_PIXELS; i++)
        picture[i] = uint8_t(i % 97 < 60 ? 255 : i % 13);
    for (auto _ : state) {
        Scene_presentOverlay(sceneFrameBuffer, picture.data(), 255);
        benchmark::DoNotOptimize(vgaScreen[100]);
    }
}
BENCHMARK(BM_ScenePresentOverlay);

static void BM_SceneMirror(benchmark::State &state)
{
    BuildScene();
    std::vector<uint16_t> table(65536);
    resampleTable = table.data();
    Scene_buildResampleTable();
    std::vector<uint8_t> texture(65536);
    for (auto _ : state) {
        for (int i = 0; i < 65536; i++)
            texture[i] = sceneFrameBuffer[resampleTable[i]];
        benchmark::DoNotOptimize(texture.data());
    }
}
BENCHMARK(BM_SceneMirror);
