// The generated opening scene "start.3ds", read by our kit as the demo reads
// it and drawn at times across its loop: one material everywhere, faces the
// right way out, a screen always covered, motion that is smooth and loops,
// and the sculpture in view and clear of the camera.
//
// With AUBADE_PREVIEW_DIR set, the frames of the coverage test are also
// written there as PNG pictures, textured as the demo textures them.
#include "content/scenes/scenes.h"
#include "archive/pcx.h"
#include "effects/fx.h"
#include "scenes/kit3d/kit3d.h"
#include "testing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

static const char *SCENE_PATH = AUBADE_BUILD_DIR "/content-out/start.3ds";

// The world as the opening's load leaves it: one material "APE", compiled,
// the marker added, the viewport set. Its texture stays writable.
struct Opening : TestScene {
    Opening() : TestScene(Test_readBytes(SCENE_PATH), {"APE"}, TEST_SCENE_MARKER) {}
};

// A point of the world on the screen: x, y in pixels, z its depth ahead.
struct ScreenPoint {
    float x, y, z;
};

static ScreenPoint Project(const KitCamera *c, KitVec p)
{
    KitVec d = {p.x - c->position.x, p.y - c->position.y, p.z - c->position.z};
    auto dot = [&](KitVec a) { return a.x * d.x + a.y * d.y + a.z * d.z; };
    float focal = 160.0f / std::tan(c->fov * float(M_PI) / 360.0f), z = dot(c->forward);
    return {160 + focal * dot(c->right) / z, 100 - focal * c->aspect * dot(c->up) / z, z};
}

static void WritePng(const std::string &path, const std::vector<uint8_t> &frame, const uint8_t *palette)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(320 * 3);
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320 * 3; x++)
            row[x] = uint8_t(palette[frame[y * 320 + x / 3] * 3 + x % 3] * 255 / 63);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// The frame at tick t as the show draws it in its hold: "start.pcx" turned and
// zoomed into the texture, shown with that picture's palette.
static void WritePreview(Opening &scene, int t, const std::string &dir)
{
    std::string pcx = Test_readFile(AUBADE_BUILD_DIR "/content-out/start.pcx");
    ASSERT_GT(pcx.size(), 128u + 768u);
    std::vector<uint8_t> picture(65536), palette(768);
    ASSERT_TRUE(Pcx_decode((const uint8_t *)pcx.data(), int32_t(pcx.size()), picture.data(), 65536));
    for (int i = 0; i < 768; i++)
        palette[i] = uint8_t(pcx[pcx.size() - 768 + i]) >> 2;
    float a = float(t * 0.01);
    Fx_rotozoomTexture(a, Fx_truncate(-393216 * std::cos(double(a)) - 65536), 64, 64, picture.data(), scene.texture);
    char name[64];
    snprintf(name, sizeof name, "/start_%04d.png", t);
    WritePng(dir + name, scene.draw(float(t)), palette.data());
    Test_fillChecks(scene.texture);
}

TEST(OpeningSceneContent, EveryFaceWearsApeAndEveryMeshHasAShortName)
{
    Opening scene;
    size_t faces = 0;
    for (const KitObject *o : scene.world->objects) {
        EXPECT_LE(o->name.size(), 10u) << o->name;
        for (const std::string &m : Kit_faceMaterialNames(o))
            EXPECT_EQ(m, "APE") << o->name;
        faces += Kit_faceCount(o);
    }
    EXPECT_GT(faces, 1000u);
    EXPECT_LT(faces, 4000u);
    EXPECT_EQ(Kit_animationLength(scene.root), float(OPENING_FRAMES));
}

// Signed volume of a closed mesh: positive when its faces look outward.
static double SignedVolume(const TdsMesh &m)
{
    double v = 0;
    for (const TdsFace &f : m.faces) {
        const float *a = &m.points[f.a * 3], *b = &m.points[f.b * 3], *c = &m.points[f.c * 3];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6;
}

TEST(OpeningSceneContent, SolidsFaceOutwardAndTheHallInward)
{
    const struct {
        const char *mesh;
        bool inward;
    } cases[] = {{"KNOT", false}, {"INNER", false}, {"OUTER", false}, {"HALL", true}};
    TdsScene s = Scenes_buildOpening();
    for (const auto &c : cases) {
        const TdsMesh *mesh = nullptr;
        for (const TdsMesh &m : s.meshes)
            if (m.name == c.mesh)
                mesh = &m;
        ASSERT_NE(mesh, nullptr) << c.mesh;
        double volume = SignedVolume(*mesh);
        EXPECT_GT(c.inward ? -volume : volume, 0.5) << c.mesh;
    }
}

TEST(OpeningSceneContent, FramesCoverTheScreenAcrossTheLoop)
{
    Opening scene;
    Test_fillChecks(scene.texture);
    const char *preview = getenv("AUBADE_PREVIEW_DIR");
    for (int t = 0; t < OPENING_FRAMES; t += 75) {
        std::vector<uint8_t> frame = scene.draw(float(t));
        int drawn = 0;
        for (uint8_t p : frame)
            drawn += p != 0;
        EXPECT_GT(drawn, 63000) << "t " << t;
        if (preview)
            WritePreview(scene, t, preview);
    }
}

// Every vertex of the sculpture at tick t, on the screen.
static std::vector<ScreenPoint> Sculpture(Opening &scene, float t)
{
    scene.place(t);
    std::vector<ScreenPoint> points;
    for (const char *name : {"KNOT", "INNER", "OUTER"}) {
        const KitObject *o = scene.object(name);
        EXPECT_NE(o, nullptr) << name;
        for (size_t i = 0; o && i < o->vertices.size(); i++)
            points.push_back(Project(scene.camera, Kit_worldVertex(o, i)));
    }
    return points;
}

TEST(OpeningSceneContent, SculptureStaysInViewAndClearOfTheCamera)
{
    Opening scene;
    for (int t = 0; t < OPENING_FRAMES; t += 10) {
        float nearest = 1e9f, left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const ScreenPoint &p : Sculpture(scene, float(t))) {
            nearest = std::min(nearest, p.z);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        EXPECT_GT(nearest, 4.0f) << "t " << t;
        // Its middle near the screen's middle, and big enough to matter.
        EXPECT_NEAR((left + right) / 2, 160, 60) << "t " << t;
        EXPECT_NEAR((top + bottom) / 2, 100, 50) << "t " << t;
        EXPECT_GT(right - left, 120) << "t " << t;
        // The columns never come closer than a few units either.
        scene.place(float(t));
        const KitObject *columns = scene.object("COLUMNS");
        ASSERT_NE(columns, nullptr);
        for (size_t i = 0; i < columns->vertices.size(); i++) {
            KitVec v = Kit_worldVertex(columns, i), c = scene.camera->position;
            float dx = v.x - c.x, dy = v.y - c.y;
            EXPECT_GT(std::sqrt(dx * dx + dy * dy), 2.0f) << "t " << t;
        }
    }
}

// The farthest any vertex of the sculpture moves on the screen from a to b.
static float LargestStep(Opening &scene, float a, float b)
{
    std::vector<ScreenPoint> from = Sculpture(scene, a), to = Sculpture(scene, b);
    float most = 0;
    for (size_t i = 0; i < from.size(); i++)
        most = std::max(most, std::hypot(to[i].x - from[i].x, to[i].y - from[i].y));
    return most;
}

TEST(OpeningSceneContent, MotionIsSmoothAndLoops)
{
    Opening scene;
    Test_fillChecks(scene.texture);
    float most = 0;
    for (int t = 0; t < OPENING_FRAMES; t++)
        most = std::max(most, LargestStep(scene, float(t), float(t + 1)));
    EXPECT_GT(most, 0.5f);  // it does move
    EXPECT_LT(most, 6.0f);  // but no vertex jumps
    // Across the wrap the step is like its neighbours', and the loop's end is its start.
    const float F = float(OPENING_FRAMES);
    float before = LargestStep(scene, F - 2, F - 1), after = LargestStep(scene, 0, 1);
    EXPECT_LT(LargestStep(scene, F - 1, F), 1.2f * std::max(before, after) + 0.1f);
    EXPECT_EQ(scene.draw(float(OPENING_FRAMES)), scene.draw(0));
    // Frames a tick apart share most of their pixels.
    for (int t : {0, 200, 450, 700, OPENING_FRAMES - 1}) {
        std::vector<uint8_t> a = scene.draw(float(t)), b = scene.draw(float(t + 1));
        int same = 0;
        for (size_t i = 0; i < a.size(); i++)
            same += a[i] == b[i];
        EXPECT_GT(same, 48000) << "t " << t;
    }
}
