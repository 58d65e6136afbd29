// The chicken scene on the virtual clock with the default archive and the
// second module: the scale after the hand-over, the rippling "BRASS", the
// mirror on "COPPER", the morph and its hand-on to the heir, the fade-out
// and the release; and the fatal end of a scene file that does not fit the
// morph.
#include "archive/archive.h"
#include "content/scenes/chicken_scene.h"
#include "display/host/present.h"
#include "display/video.h"
#include "effects/fx.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/chicken.h"
#include "scenes/material.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// What each presented frame showed of the scene's state.
struct ChickenSeen {
    int32_t count;    // frameCount when shown
    int morph;        // m the target shows, -1 while it has its scaled loaded shape, -2 for neither
    bool heirFollows; // the heir has the target's positions (the same chicken's as loaded)
    int mirrorWrong;  // "COPPER" texels that differ from the frame shown, shrunk
    bool rippleRight; // "BRASS" is the warp for the frame's t (or a tick or two before)
};
static std::vector<ChickenSeen> seen;
static std::vector<uint8_t> brassSource;
static size_t targetCount;

static int MorphShown()
{
    const std::vector<KitVec> &v = morphTarget->vertices;
    bool scaled = true;
    for (size_t i = 0; i < targetCount; i++)
        scaled &= v[i].x == morphTable[i].x * 1.15f && v[i].y == morphTable[i].y * 1.15f &&
                  v[i].z == morphTable[i].z * 1.15f;
    if (scaled)
        return -1;
    for (int m = 0; m <= 140; m++) {
        bool same = true;
        for (size_t i = 0; i < targetCount && same; i++) {
            const MorphVertex &r = morphTable[i];
            same = v[i].x == r.x + float(m) * r.dx && v[i].y == r.y + float(m) * r.dy && v[i].z == r.z + float(m) * r.dz;
        }
        if (same)
            return m;
    }
    return -2;
}

static void Watch(const uint32_t *, int width, int)
{
    if (width != 320)
        return;
    ChickenSeen s = {frameCount, MorphShown(), true, 0, false};
    for (size_t i = 0; i < targetCount; i++) {
        KitVec a = morphTarget->vertices[i], b = morphHeir->vertices[i];
        s.heirFollows &= a.x == b.x && a.y == b.y && a.z == b.z;
    }
    // A frame is shown at the playback's next safe point, after its mirror.
    const uint8_t *copper = materialPixels[2];
    for (int i = 0; i < 65536; i++)
        s.mirrorWrong += copper[i] != vgaScreen[resampleTable[i]];
    std::vector<uint8_t> expected(65536);
    for (int back = 0; back < 3 && !s.rippleRight; back++) {
        int32_t t = int32_t((s.count - back) * 0.49);
        uint8_t w = uint8_t((8 * t) % 256);
        Fx_textureWarp(expected.data(), brassSource.data(), w, w);
        s.rippleRight = memcmp(expected.data(), dynamicTexture, 65536) == 0;
    }
    seen.push_back(s);
}

TEST(ChickenScene, MorphRippleMirrorFadeAndRelease)
{
    ChildResult r = Test_runChild([] {
        Test_bootShow(true);
        Music_stopAndFree();
        Music_loadModule({"kv33tun2.xm", "C:\\kv33tun2.xm", "c:\\kv33tun2.xm"});
        Music_play();
        ChickenScene_load();
        targetCount = morphTarget->vertices.size();
        // Everything scaled by 1.15 after the table was taken from the loaded shapes.
        printf("position=%u scaled=%d objects=%s,%s,%s\n", musicPosition, MorphShown() == -1,
               morphSource->name.c_str(), morphTarget->name.c_str(), morphHeir->name.c_str());
        brassSource.assign(dynamicTexture, dynamicTexture + 65536);
        Present_setCapture(Watch);
        ChickenScene_play();
        Present_setCapture(nullptr);

        bool started = false;
        int before = 0, during = 0, after = 0, wrong = 0, lastM = 0, backwards = 0, mirrorWrong = 0, rippleWrong = 0;
        for (const ChickenSeen &s : seen) {
            int t = int(s.count * 0.49);
            mirrorWrong += s.mirrorWrong;
            // The first showings come before the first frame is drawn, the
            // very first with the loading picture's count.
            started |= s.count == 0;
            rippleWrong += started && s.count > 1 && !s.rippleRight;
            if (t <= 350) {  // no morph yet
                before++;
                wrong += s.morph != -1;
            } else if (t > 352 && t < 491) {  // a tick or two may pass between a frame's start and its showing
                during++;
                wrong += s.morph < 0 || s.morph > t - 350 || s.morph < t - 356 || s.heirFollows;
                backwards += s.morph < lastM;
                lastM = std::max(lastM, s.morph);
            } else if (t > 496) {  // the morph over, handed on
                after++;
                wrong += s.morph != lastM || !s.heirFollows;
            }
        }
        printf("before=%d during=%d after=%d wrong=%d backwards=%d lastM=%d mirror=%d ripple=%d black=%d\n",
               before > 0, during > 0, after > 0, wrong, backwards, lastM == 139 || lastM == 140, mirrorWrong,
               rippleWrong, Test_dacBlack());
        printf("last=%d\n", seen.empty() ? 0 : seen.back().count);
        ChickenScene_teardown();
        printf("released=%d\n", morphTable == nullptr && resampleTable == nullptr && sceneFrameBuffer == nullptr &&
                                    sceneWorld == nullptr && morphTarget == nullptr);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("position=11 scaled=1 objects=EGG,CHICKEN,CHICK2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("before=1 during=1 after=1 wrong=0 backwards=0 lastM=1 mirror=0 ripple=0 black=1\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("released=1\n"), std::string::npos) << r.out;
    // The fade-out ends once t passes 750: about 1532 ticks.
    int last = 0;
    size_t at = r.out.find("last=");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(sscanf(r.out.c_str() + at, "last=%d", &last), 1);
    EXPECT_GE(last, 1530);
    EXPECT_LT(last, 1545);
}

// A scene file whose objects do not fit the morph ends the program before
// any vertex is read or written out of bounds.
static ChildResult PrepareWith(const TdsScene &scene)
{
    return Test_runChild([&] {
        Test_boot();
        std::vector<uint8_t> file = TdsWriter_build(scene);
        Kit_startUp();
        sceneWorld = Kit_createWorld();
        std::string error;
        if (Kit_loadMeshesFromMemory(sceneWorld, file.data(), file.size(), &error) != 0)
            exit(3);
        ChickenScene_prepareMorph();
        printf("prepared\n");
    });
}

TEST(ChickenScene, TooFewObjectsForTheMorphIsFatal)
{
    TdsScene s = Scenes_buildChicken();
    s.meshes.resize(9);
    ChildResult r = PrepareWith(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("FATAL! : chicke82.3ds: too few objects for the morph."), std::string::npos) << r.out;
}

TEST(ChickenScene, MismatchedVertexCountsAreFatal)
{
    for (int mesh : {CHICKEN_HEIR_MESH, CHICKEN_SOURCE_MESH}) {
        TdsScene s = Scenes_buildChicken();
        std::string name = s.meshes[mesh].name;
        s.meshes[mesh] = s.meshes[CHICKEN_MESHES - 1];  // a pizza slice, far fewer vertices
        s.meshes[mesh].name = name;
        ChildResult r = PrepareWith(s);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.out.find("FATAL! : chicke82.3ds: the morph's objects do not have matching vertex counts."),
                  std::string::npos)
            << name << r.out;
    }
    ChildResult r = PrepareWith(Scenes_buildChicken());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("prepared\n"), std::string::npos);
}
