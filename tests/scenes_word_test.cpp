// The generated word scene "word.3ds", written by its generator and read by
// our kit as the demo reads it: one object in "APE", a loop the passages can
// wrap into, and the word whole on the screen, well clear of its edges, at
// every frame of the loop.
#include "content/scenes/scenes.h"
#include "scenes/kit3d/kit3d.h"
#include "testing.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct Word {
    KitWorld *world;
    KitKeyframer *root;
    KitCamera *camera;

    explicit Word(const std::string &path)
    {
        Kit_startUp();
        world = Kit_createWorld();
        root = Kit_createKeyframer();
        camera = Kit_createCamera("CAMERA");
        world->camera = camera;
        std::string error;
        EXPECT_EQ(Kit_loadMeshes(world, path.c_str(), &error), 0) << error;
        EXPECT_EQ(Kit_loadKeyframer(root, world, path.c_str(), &error), 0) << error;
        Kit_setCameraAspect(camera, 1.0f);
        world->reservedColours = 0;
        KitMaterial *ape = Kit_createMaterial("APE", KIT_MAPPING, KIT_TEXTURE_PALETIZED8, 0);
        uint8_t *texture = (uint8_t *)malloc(65536);
        for (int i = 0; i < 65536; i++)
            texture[i] = uint8_t(1 + ((i >> 5 ^ i >> 13) & 1));  // checks in 1 and 2: drawn is never 0
        EXPECT_EQ(Kit_setTexture(ape, 256, 256, texture, (uint8_t *)calloc(768, 1)), 0);
        Kit_addMaterial(world, ape);
        EXPECT_EQ(Kit_setRenderMode(world, 1), 0);
        EXPECT_EQ(Kit_compileMeshes(world), 0);
        EXPECT_EQ(Kit_compileMaterials(world), 0);
        EXPECT_EQ(Kit_setViewport(world, 0, 319, 0, 199, 320), 0);
    }
    ~Word()
    {
        Kit_destroyWorld(world);
        Kit_destroyKeyframer(root);
        Kit_destroyCamera(camera);
    }
    std::vector<uint8_t> draw(float t)
    {
        std::vector<uint8_t> frame(64000, 0);
        Kit_setKeyframerTime(root, t);
        Kit_updateHierarchy(root);
        Kit_beginFrame(world);
        Kit_renderWorld(world, frame.data());
        Kit_endFrame(world);
        return frame;
    }
};

TEST(WordSceneContent, OneWordInApeOverALoopOf150Frames)
{
    ScratchDir dir;
    ASSERT_TRUE(Scenes_writeWord(dir.path));
    Word scene(dir.file("word.3ds"));
    ASSERT_EQ(scene.world->objects.size(), 1u);
    const KitObject *word = scene.world->objects[0];
    EXPECT_EQ(word->name, "WORD");
    for (const std::string &m : Kit_faceMaterialNames(word))
        EXPECT_EQ(m, "APE");
    // 54 cells; a front, a back and the outline's sides, two triangles each.
    EXPECT_GT(Kit_faceCount(word), 300u);
    EXPECT_LT(Kit_faceCount(word), 800u);
    EXPECT_EQ(Kit_animationLength(scene.root), 150.0f);
}

TEST(WordSceneContent, TheWordStaysWholeOnTheScreen)
{
    ScratchDir dir;
    ASSERT_TRUE(Scenes_writeWord(dir.path));
    Word scene(dir.file("word.3ds"));
    int least = 64000, most = 0;
    // Every half frame the passages can show (0 to 145.5) and round the loop.
    for (int h = 0; h <= 300; h++) {
        std::vector<uint8_t> frame = scene.draw(h * 0.5f);
        int drawn = 64000 - int(std::count(frame.begin(), frame.end(), 0));
        least = std::min(least, drawn);
        most = std::max(most, drawn);
        int edge = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                edge += frame[y * 320 + x] != 0 && (x < 12 || x >= 308 || y < 12 || y >= 188);
        ASSERT_EQ(edge, 0) << "t " << h * 0.5;
    }
    EXPECT_GT(least, 4500);  // never edge-on: the letters show their faces
    EXPECT_LT(most, 32000);
}
