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

// The world as the word load leaves it: "APE" in checks, so a drawn pixel is never 0.
struct Word : TestScene {
    explicit Word(const std::string &path) : TestScene(Test_readBytes(path), {"APE"}, TEST_SCENE_NO_MARKER) { Test_fillChecks(texture); }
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
