// The generated four-screens scene "4screens.3ds", read by our kit as the
// demo reads it and drawn across its loop: every face wears a material the
// scene makes, the screen is always covered (the frame buffer is never
// cleared), each of the four screens comes into view, the camera keeps clear
// of the hall and the tower, and the animation loops without a jump.
#include "content/scenes/fourscreens_scene.h"
#include "scenes/kit3d/kit3d.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// The scene's materials in the order the demo makes them, each of its
// textures filled with its own index plus one, so a drawn pixel tells whose
// face it is and 0 means nothing was drawn there.
static const char *const MATERIALS[] = {"APE", "BRASS", "CAMOUFLAGE", "GLASS", "GRANITE", "PAT0003", "SILVER", "COPPER"};
constexpr int MATERIAL_COUNT = 8;

struct FourScreens : TestScene {
    FourScreens() : TestScene(TdsWriter_build(Scenes_buildFourScreens()), {MATERIALS, MATERIALS + MATERIAL_COUNT}, TEST_SCENE_NO_MARKER) {}
};

TEST(FourScreensSceneContent, EveryFaceWearsAMaterialOfTheScene)
{
    FourScreens scene;
    std::map<std::string, size_t> faces;
    for (const KitObject *o : scene.world->objects) {
        EXPECT_LE(o->name.size(), 10u) << o->name;
        EXPECT_FALSE(Kit_objectHidden(o)) << o->name;
        std::vector<std::string> names = Kit_faceMaterialNames(o);
        EXPECT_EQ(names.size(), Kit_faceCount(o)) << o->name;
        for (const std::string &m : names)
            faces[m]++;
    }
    for (const auto &[name, count] : faces)
        EXPECT_NE(std::find(std::begin(MATERIALS), std::end(MATERIALS), name), std::end(MATERIALS)) << name;
    for (const char *name : MATERIALS)
        EXPECT_GT(faces[name], 0u) << name;
    EXPECT_EQ(Kit_animationLength(scene.root), float(FOUR_SCREENS_FRAMES));
}

// The playback's keyframer times run from 70 to past 2750 plus the fade-out;
// the kit wraps them into the loop, so one loop and its wrap cover them all.
TEST(FourScreensSceneContent, EveryFrameCoversTheWholeScreenAndEveryScreenComesIntoView)
{
    FourScreens scene;
    int most[MATERIAL_COUNT + 1] = {};
    for (int t = 0; t <= FOUR_SCREENS_FRAMES; t++) {
        std::vector<uint8_t> frame = scene.draw(float(t));
        int count[MATERIAL_COUNT + 1] = {};
        for (uint8_t v : frame)
            count[v]++;
        ASSERT_EQ(count[0], 0) << "t " << t;
        for (int k = 1; k <= MATERIAL_COUNT; k++)
            most[k] = std::max(most[k], count[k]);
    }
    // GLASS, GRANITE, PAT0003 and SILVER each fill a fifth of the screen at some time.
    for (int k = 4; k <= 7; k++)
        EXPECT_GT(most[k], 64000 / 5) << MATERIALS[k - 1];
}

TEST(FourScreensSceneContent, CameraKeepsClearOfTheHallAndTheTower)
{
    FourScreens scene;
    // The tower's corners (with its screens) turn within 4.9 units of the axis.
    const float tower = 4.9f;
    for (int t = 0; t < FOUR_SCREENS_FRAMES; t += 5) {
        scene.place(float(t));
        KitVec eye = scene.camera->position;
        EXPECT_LT(std::max(std::fabs(eye.x), std::fabs(eye.y)), FOUR_SCREENS_HALF - 2) << "t " << t;
        EXPECT_GT(eye.z, 2.0f) << "t " << t;
        EXPECT_LT(eye.z, FOUR_SCREENS_HEIGHT - 2) << "t " << t;
        EXPECT_GT(std::hypot(eye.x, eye.y), tower + 2) << "t " << t;
    }
}

TEST(FourScreensSceneContent, TheLoopEndsWhereItStarts)
{
    FourScreens scene;
    const float F = float(FOUR_SCREENS_FRAMES);
    EXPECT_EQ(scene.draw(F), scene.draw(0));
    // The camera's step across the wrap is like its neighbours'.
    auto eyeAt = [&](float t) {
        scene.place(t);
        return scene.camera->position;
    };
    auto step = [&](float a, float b) {
        KitVec p = eyeAt(a), q = eyeAt(b);
        return std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
    };
    float across = step(F - 1, F), before = step(F - 2, F - 1), after = step(0, 1);
    EXPECT_GT(across, 0.01f);
    EXPECT_LT(across, 1.2f * std::max(before, after) + 0.01f);
}
