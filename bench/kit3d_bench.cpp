// The 3D kit per frame: a scene-sized world of textured triangles drawn into
// 320 x 200, and the load of a 3DS file of that size.
#include "content/scenes/tds_writer.h"
#include "scenes/kit3d/kit3d.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

// A ball of rings x segments quads with wrapping texture coordinates.
static TdsScene Ball(int rings, int segments)
{
    TdsMesh m;
    m.name = "BALL";
    // The grid has rings+1 rows of segments+1 points, so the seam column and both pole rows are
    // repeated and each copy gets its own texture coordinates; 40 x 60 gives 2501 points, well
    // inside 16-bit indices.
    for (int r = 0; r <= rings; r++)
        for (int s = 0; s <= segments; s++) {
            // th runs from 0 to pi between the poles and ph makes a full turn, on a sphere of
            // radius 10.
            double th = M_PI * r / rings, ph = 2 * M_PI * s / segments;
            m.points.insert(m.points.end(), {(float)(std::sin(th) * std::cos(ph) * 10), (float)(std::sin(th) * std::sin(ph) * 10),
                                             (float)(std::cos(th) * 10)});
            // u runs 0..4 around and v 0..2 between the poles, so the texture repeats four times
            // across and twice down.
            m.uvs.insert(m.uvs.end(), {(float)s / segments * 4, (float)r / rings * 2});
        }
    TdsMaterialGroup g{"APE", {}};
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < segments; s++) {
            // Each row holds segments+1 points, so b is the same column one ring on; for r = 1, s
            // = 0 with 60 segments, a = 61 and b = 122.
            uint16_t a = (uint16_t)(r * (segments + 1) + s), b = (uint16_t)(a + segments + 1);
            // Two triangles per quad give 40 x 60 x 2 = 4800 faces.
            m.faces.push_back({a, b, (uint16_t)(b + 1)});
            m.faces.push_back({a, (uint16_t)(b + 1), (uint16_t)(a + 1)});
        }
    // All faces go into the one group, which binds them to the material named APE.
    for (size_t f = 0; f < m.faces.size(); f++)
        g.faces.push_back((uint16_t)f);
    m.groups = {g};
    TdsScene scene;
    scene.meshes = {m};
    TdsNode n;
    n.name = "BALL";
    n.rotation = {{0, {0, 0, 0, 1}}, {100, {3.0f, 0, 0, 1}}};
    TdsNode cam;
    cam.type = TDS_NODE_CAMERA;
    cam.id = 1;
    cam.name = "CAM";
    // The camera stands 22 units out from the centre, clear of the ball's radius of 10.
    cam.position = {{0, {0, -22, 4}}};
    TdsNode target = cam;
    target.type = TDS_NODE_TARGET;
    target.id = 2;
    target.position = {{0, {0, 0, 0}}};
    scene.nodes = {n, cam, target};
    return scene;
}

static void BM_RenderWorld(benchmark::State &state)
{
    std::vector<uint8_t> bytes = TdsWriter_build(Ball(40, 60));  // 4800 triangles, about half facing
    Kit_startUp();
    KitWorld *world = Kit_createWorld();
    KitKeyframer *root = Kit_createKeyframer();
    KitCamera *camera = Kit_createCamera("CAMERA");
    world->camera = camera;
    Kit_loadMeshesFromMemory(world, bytes.data(), bytes.size(), nullptr);
    Kit_loadKeyframerFromMemory(root, world, bytes.data(), bytes.size(), nullptr);
    // The name matches the mesh's material group, which is how the faces find this material.
    KitMaterial *ape = Kit_createMaterial("APE", KIT_MAPPING, KIT_TEXTURE_PALETIZED8, 0);
    uint8_t *pixels = (uint8_t *)std::malloc(65536), *palette = (uint8_t *)std::malloc(768);
    for (int i = 0; i < 65536; i++)
        pixels[i] = (uint8_t)((i >> 8) ^ i);
    for (int i = 0; i < 768; i++)
        palette[i] = (uint8_t)(i / 3 / 4);
    Kit_setTexture(ape, 256, 256, pixels, palette);
    Kit_addMaterial(world, ape);
    Kit_setRenderMode(world, 1);
    Kit_compileMeshes(world);
    Kit_compileMaterials(world);
    Kit_setViewport(world, 0, 319, 0, 199, 320);
    std::vector<uint8_t> frame(64000);
    float t = 0;
    for (auto _ : state) {
        Kit_setKeyframerTime(root, t);
        Kit_updateHierarchy(root);
        Kit_beginFrame(world);
        Kit_renderWorld(world, frame.data());
        Kit_endFrame(world);
        benchmark::DoNotOptimize(frame.data());
        // t keeps growing and is never wrapped.
        t += 0.7f;
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    Kit_destroyWorld(world);
    Kit_destroyKeyframer(root);
    Kit_destroyCamera(camera);
}
BENCHMARK(BM_RenderWorld)->Unit(benchmark::kMillisecond);

static void BM_LoadScene(benchmark::State &state)
{
    std::vector<uint8_t> bytes = TdsWriter_build(Ball(40, 60));
    for (auto _ : state) {
        // A fresh world and keyframer are built and destroyed on every iteration, so creation and
        // teardown are timed too.
        KitWorld *world = Kit_createWorld();
        KitKeyframer *root = Kit_createKeyframer();
        Kit_loadMeshesFromMemory(world, bytes.data(), bytes.size(), nullptr);
        Kit_loadKeyframerFromMemory(root, world, bytes.data(), bytes.size(), nullptr);
        Kit_destroyWorld(world);
        Kit_destroyKeyframer(root);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMicrosecond);
