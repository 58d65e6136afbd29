// The tunnel-object scene: the generated "tunnelo.3ds" read by our kit as
// the demo reads it (one material, a tunnel round the camera all the loop,
// the knot ahead in view, the camera clear of the wall, a seamless loop),
// and its passages on the virtual clock with the default archive.
#include "content/scenes/tunnelobject_scene.h"
#include "display/host/host.h"
#include "display/video.h"
#include "scenes/kit3d/kit3d.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

static const char *SCENE_PATH = AUBADE_BUILD_DIR "/content-out/tunnelo.3ds";

// The world as the load leaves it, with APE's texture all index 1.
struct TunnelObject : TestScene {
    TunnelObject() : TestScene(Test_readBytes(SCENE_PATH), {"APE"}, TEST_SCENE_MARKER) {}
};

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

TEST(TunnelObjectSceneContent, EveryFaceWearsApeAndTheLoopCoversThePassages)
{
    TunnelObject scene;
    std::set<std::string> used;
    size_t faces = 0;
    for (const KitObject *o : scene.world->objects) {
        EXPECT_LE(o->name.size(), 10u) << o->name;
        for (const std::string &m : Kit_faceMaterialNames(o))
            used.insert(m);
        faces += Kit_faceCount(o);
    }
    EXPECT_EQ(used, std::set<std::string>{"APE"});
    EXPECT_GT(faces, 2000u);
    EXPECT_LT(faces, 12000u);
    // The last passage shows times up to about 776.
    EXPECT_EQ(Kit_animationLength(scene.root), float(TUNNEL_OBJECT_FRAMES));
    EXPECT_GE(TUNNEL_OBJECT_FRAMES, 776);
}

TEST(TunnelObjectSceneContent, WallFacesInwardAndTheKnotOutward)
{
    TdsScene s = Scenes_buildTunnelObject();
    for (const TdsMesh &m : s.meshes) {
        if (m.name == "TUNNEL")
            EXPECT_LT(SignedVolume(m), -1000) << m.name;
        else
            EXPECT_GT(SignedVolume(m), 0.01) << m.name;
    }
}

// The wall closes round the camera: hardly a pixel is left undrawn. Without it the
// knot and its bands fill a fair part of the screen but never all of it.
TEST(TunnelObjectSceneContent, TunnelAllRoundAndTheKnotAheadInView)
{
    TunnelObject scene;
    for (int t = 0; t < TUNNEL_OBJECT_FRAMES; t += 15)
        EXPECT_GT(scene.drawn(float(t)), 63900) << "t " << t;
    KitObject *wall = scene.object("TUNNEL");
    std::fill(wall->vertices.begin(), wall->vertices.end(), KitVec{0, 0, 0});
    for (int t = 0; t < TUNNEL_OBJECT_FRAMES; t += 15) {
        int knot = scene.drawn(float(t));
        EXPECT_GT(knot, 1500) << "t " << t;
        EXPECT_LT(knot, 25000) << "t " << t;
    }
}

static float Distance(KitVec a, KitVec b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(TunnelObjectSceneContent, CameraKeepsClearOfWallAndKnot)
{
    TunnelObject scene;
    for (int t = 0; t < TUNNEL_OBJECT_FRAMES; t += 5) {
        scene.place(float(t));
        KitVec c = scene.camera->position;
        float nearestWall = 1e9f, nearestKnot = 1e9f;
        for (const KitObject *o : scene.world->objects) {
            for (size_t i = 0; i < o->vertices.size(); i++) {
                float d = Distance(Kit_worldVertex(o, i), c);
                if (o->name == "TUNNEL")
                    nearestWall = std::min(nearestWall, d);
                else if (o->name == "KNOT" || o->name == "BAND1" || o->name == "BAND2")
                    nearestKnot = std::min(nearestKnot, d);
            }
        }
        EXPECT_GT(nearestWall, 2.5f) << "t " << t;
        EXPECT_GT(nearestKnot, 3.0f) << "t " << t;
    }
}

TEST(TunnelObjectSceneContent, LoopsWithoutAJump)
{
    TunnelObject scene;
    EXPECT_EQ(scene.draw(float(TUNNEL_OBJECT_FRAMES)), scene.draw(0));
}

// The passages: the screen shows from the start time on, fades out about
// 26 ticks past the end and returns under a black palette.
TEST(TunnelObjectScene, PassagesRunFromStartToAboutEndAndFadeToBlack)
{
    struct Case {
        float start, end;
    } cases[] = {{0, 200}, {200, 400}, {400, 750}};
    for (const Case &c : cases) {
        ChildResult r = Test_runChild([&c] {
            Test_bootShow(true);
            TunnelObjectScene_load();
            Test_captureShown();
            TunnelObjectScene_play(c.start, c.end);
            const std::vector<ShownFrame> &shown = Test_shownFrames();
            auto first = std::find_if(shown.begin(), shown.end(), [](const ShownFrame &s) { return !s.blank; });
            std::set<uint64_t> distinct;
            int blank = 0;
            for (auto s = first; s != shown.end(); ++s) {
                blank += s->blank;
                distinct.insert(s->hash);
            }
            int32_t span = int32_t(c.end - c.start);
            printf("first=%d last=%d blank=%d moving=%d black=%d\n", first != shown.end() && first->ticks <= int32_t(c.start) + 1,
                   shown.back().ticks >= int32_t(c.end) + 20 && shown.back().ticks <= int32_t(c.end) + 34, blank,
                   int(distinct.size()) > span, Test_dacBlack());
            Scene_teardown();
        });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "first=1 last=1 blank=0 moving=1 black=1\n") << c.start;
    }
}

TEST(TunnelObjectScene, AKeyWaitingClearsTheScreenAndDrawsNothing)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        TunnelObjectScene_load();
        std::fill(vgaScreen, vgaScreen + 64000, uint8_t(9));
        Host_pressKey();
        Test_captureShown();
        TunnelObjectScene_play(0, 200);
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank;
        bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
        printf("drawn=%d clear=%d black=%d\n", drawn, clear, Test_dacBlack());
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "drawn=0 clear=1 black=1\n");
}
