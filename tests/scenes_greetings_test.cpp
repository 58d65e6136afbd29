// The generated greetings scene "greet.3ds", read by our kit as the demo reads
// it and drawn across its loop with each material in a colour of its own:
// every face wears one of the scene's five materials, the mirrors and the
// monument are in view all the time, the camera keeps clear, and the motion
// is smooth and loops.
#include "content/scenes/greetings_scene.h"
#include "scenes/kit3d/kit3d.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

static const char *SCENE_PATH = AUBADE_BUILD_DIR "/content-out/greet.3ds";
static const char *MATERIALS[] = {"APE", "COPPER", "BRASS", "GLASS", "GRANITE"};

// The world as the greetings load leaves it, material k's texture all index k + 1.
struct Greetings : TestScene {
    Greetings() : TestScene(Test_readBytes(SCENE_PATH), {std::begin(MATERIALS), std::end(MATERIALS)}, TEST_SCENE_MARKER) {}
};

// Pixels of each material in a frame, by its index k + 1.
static std::vector<int> Census(const std::vector<uint8_t> &frame)
{
    std::vector<int> count(6, 0);
    for (uint8_t p : frame)
        count[std::min<int>(p, 5)]++;
    return count;
}

TEST(GreetingsSceneContent, EveryFaceWearsASceneMaterialAndEachIsUsed)
{
    Greetings scene;
    std::set<std::string> used;
    size_t faces = 0;
    for (const KitObject *o : scene.world->objects) {
        EXPECT_LE(o->name.size(), 10u) << o->name;
        for (const std::string &m : Kit_faceMaterialNames(o))
            used.insert(m);
        faces += Kit_faceCount(o);
    }
    EXPECT_EQ(used, std::set<std::string>(std::begin(MATERIALS), std::end(MATERIALS)));
    EXPECT_GT(faces, 500u);
    EXPECT_LT(faces, 4000u);
    // Longer than the show's hold and fade-out, which end by t = 1795.
    EXPECT_EQ(Kit_animationLength(scene.root), float(GREETINGS_FRAMES));
    EXPECT_GE(GREETINGS_FRAMES, 1795);
}

// Signed volume of a closed mesh: positive when its faces look outward.
static double SignedVolume(const TdsMesh &m)
{
    double v = 0;
    for (const TdsFace &f : m.faces) {
        const float *a = &m.points[f.a * 3], *b = &m.points[f.b * 3], *c = &m.points[f.c * 3];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6;
}

TEST(GreetingsSceneContent, SolidsFaceOutward)
{
    TdsScene s = Scenes_buildGreetings();
    for (const char *name : {"ORB", "OUTER", "INNER", "COLUMN"}) {
        auto m = std::find_if(s.meshes.begin(), s.meshes.end(), [&](const TdsMesh &m) { return m.name == name; });
        ASSERT_NE(m, s.meshes.end()) << name;
        EXPECT_GT(SignedVolume(*m), 0.1) << name;
    }
}

// Across the whole show's stretch of the loop, the mirrors fill a good part of
// the screen behind a monument that stays in view, and hardly a pixel is left
// undrawn.
TEST(GreetingsSceneContent, MirrorsAndMonumentStayInView)
{
    Greetings scene;
    for (int t = 0; t < GREETINGS_FRAMES; t += 50) {
        std::vector<int> c = Census(scene.draw(float(t)));
        EXPECT_GT(c[2], 9000) << "copper at t " << t;
        EXPECT_GT(c[1] + c[3] + c[4], 5000) << "monument at t " << t;
        EXPECT_GT(64000 - c[0], 63500) << "drawn at t " << t;
    }
}

// Between floor and roof, and never within a few units of anything standing.
TEST(GreetingsSceneContent, CameraKeepsClearOfEverything)
{
    Greetings scene;
    for (int t = 0; t < GREETINGS_FRAMES; t += 10) {
        scene.place(float(t));
        KitVec c = scene.camera->position;
        EXPECT_GT(c.z, 1.0f) << "t " << t;
        EXPECT_LT(c.z, 8.0f) << "t " << t;
        for (const KitObject *o : scene.world->objects) {
            if (o->name == "FLOOR" || o->name == "ROOF")
                continue;
            for (size_t i = 0; i < o->vertices.size(); i++) {
                KitVec v = Kit_worldVertex(o, i);
                EXPECT_GT(std::hypot(v.x - c.x, v.y - c.y, v.z - c.z), 2.5f) << o->name << " at t " << t;
            }
        }
    }
}

TEST(GreetingsSceneContent, MotionIsSmoothAndLoops)
{
    Greetings scene;
    EXPECT_EQ(scene.draw(float(GREETINGS_FRAMES)), scene.draw(0));
    // Frames a keyframer frame apart share most of their pixels.
    for (int t = 0; t < GREETINGS_FRAMES; t += 150) {
        std::vector<uint8_t> a = scene.draw(float(t)), b = scene.draw(float(t + 1));
        int same = 0;
        for (size_t i = 0; i < a.size(); i++)
            same += a[i] == b[i];
        EXPECT_GT(same, 55000) << "t " << t;
    }
}
