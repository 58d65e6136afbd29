// The generated chicken scene "chicke82.3ds", read by our kit as the demo
// reads it: the morph finds its egg, chicken and second chicken 8th, 9th and
// 10th from the front of the object list with matching vertex counts, every
// face wears a material the scene makes, the egg is never drawn, and every
// frame of the playback covers the whole screen.
#include "content/scenes/chicken_scene.h"
#include "scenes/kit3d/kit3d.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

static const char *const MATERIALS[] = {"APE", "BRASS", "COPPER"};
constexpr int MATERIAL_COUNT = 3;

// As the playback sees the scene: scaled, textures written as raw indices.
struct Chicken : TestScene {
    Chicken() : TestScene(TdsWriter_build(Scenes_buildChicken()), {MATERIALS, MATERIALS + MATERIAL_COUNT}, TEST_SCENE_NO_MARKER)
    {
        Kit_scaleObjects(world, 1.15f, 1.15f, 1.15f);
    }
};

TEST(ChickenSceneContent, TheMorphFindsItsObjectsInPlace)
{
    Chicken scene;
    const std::vector<KitObject *> &list = scene.world->objects;
    ASSERT_EQ(list.size(), size_t(CHICKEN_MESHES));  // every node drives a mesh: no placeholders
    EXPECT_EQ(list[7]->name, "EGG");
    EXPECT_EQ(list[8]->name, "CHICKEN");
    EXPECT_EQ(list[9]->name, "CHICK2");
    EXPECT_EQ(list[8]->vertices.size(), list[9]->vertices.size());
    EXPECT_GE(list[7]->vertices.size(), list[8]->vertices.size());
    // The egg differs from the chicken, so the morph shows.
    float apart = 0;
    for (size_t i = 0; i < list[8]->vertices.size(); i++) {
        KitVec a = list[7]->vertices[i], b = list[8]->vertices[i];
        apart = std::max(apart, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
    }
    EXPECT_GT(apart, 1.0f);
}

TEST(ChickenSceneContent, EveryFaceWearsAMaterialOfTheSceneAndOnlyTheEggHides)
{
    Chicken scene;
    std::map<std::string, size_t> faces;
    for (const KitObject *o : scene.world->objects) {
        EXPECT_LE(o->name.size(), 10u) << o->name;
        for (const std::string &m : Kit_faceMaterialNames(o))
            faces[m]++;
    }
    for (const auto &[name, count] : faces)
        EXPECT_NE(std::find(std::begin(MATERIALS), std::end(MATERIALS), name), std::end(MATERIALS)) << name;
    for (const char *name : MATERIALS)
        EXPECT_GT(faces[name], 0u) << name;
    for (int t = 0; t < CHICKEN_FRAMES; t += 50) {
        scene.place(float(t));
        for (const KitObject *o : scene.world->objects)
            EXPECT_EQ(Kit_objectHidden(o), o->name == "EGG") << o->name << " t " << t;
    }
    EXPECT_EQ(Kit_animationLength(scene.root), float(CHICKEN_FRAMES));
}

// The playback's times run from 0 to about 750 and its buffer is never
// cleared: every frame must cover the whole screen, with the wall's mirror
// well in view.
TEST(ChickenSceneContent, EveryFrameCoversTheWholeScreen)
{
    Chicken scene;
    int mostCopper = 0;
    for (int t = 0; t <= 752; t++) {
        std::vector<uint8_t> frame = scene.draw(float(t));
        int count[MATERIAL_COUNT + 1] = {};
        for (uint8_t v : frame)
            count[v]++;
        ASSERT_EQ(count[0], 0) << "t " << t;
        mostCopper = std::max(mostCopper, count[3]);
    }
    EXPECT_GT(mostCopper, 64000 / 5);
}

TEST(ChickenSceneContent, CameraStaysInsideTheHallAndOffTheBirds)
{
    Chicken scene;
    // The birds keep within 5.7 units of the middle.
    for (int t = 0; t < CHICKEN_FRAMES; t += 5) {
        scene.place(float(t));
        KitVec eye = scene.camera->position;
        EXPECT_LT(std::hypot(eye.x, eye.y), CHICKEN_HALL - 2) << "t " << t;
        EXPECT_GT(eye.z, 1.5f) << "t " << t;
        EXPECT_LT(eye.z, CHICKEN_HEIGHT - 2) << "t " << t;
        EXPECT_GT(std::hypot(eye.x, eye.y), 6.5f) << "t " << t;
    }
}
