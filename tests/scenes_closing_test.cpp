// The generated closing scene "theend.3ds", read by our kit as the demo reads
// it and drawn at times across its loop. The credits never clear the screen
// under it, so every frame must cover every pixel; the camera must keep
// clear of the masonry, move gently enough for the text on top to stay
// readable, and come back to where it started.
//
// With AUBADE_PREVIEW_DIR set, frames across the loop are also written there
// as PNG pictures, textured with "hule2.pcx" as the demo textures them.
#include "content/scenes/closing.h"
#include "archive/pcx.h"
#include "scenes/kit3d/kit3d.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

// The world as the closing scene's load leaves it: one material "APE",
// compiled, the viewport set; its texture in checks, so a drawn pixel is never 0.
struct Closing : TestScene {
    Closing() : TestScene(TdsWriter_build(Scenes_buildClosing()), {"APE"}, TEST_SCENE_NO_MARKER) { Test_fillChecks(texture); }
};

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

TEST(ClosingSceneContent, EveryFaceWearsApeAndEveryMeshHasAShortName)
{
    Closing scene;
    size_t faces = 0;
    for (const KitObject *o : scene.world->objects) {
        EXPECT_LE(o->name.size(), 10u) << o->name;
        EXPECT_FALSE(Kit_objectHidden(o)) << o->name;
        for (const std::string &m : Kit_faceMaterialNames(o))
            EXPECT_EQ(m, "APE") << o->name;
        faces += Kit_faceCount(o);
    }
    EXPECT_GT(faces, 1000u);
    EXPECT_LT(faces, 5000u);
    EXPECT_EQ(Kit_animationLength(scene.root), float(CLOSING_FRAMES));
}

// Signed volume inside the faces: negative when they all look inward.
static double SignedVolume(const TdsMesh &m)
{
    double v = 0;
    for (const TdsFace &f : m.faces) {
        const float *a = &m.points[f.a * 3], *b = &m.points[f.b * 3], *c = &m.points[f.c * 3];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6;
}

TEST(ClosingSceneContent, TheShellEnclosesTheRoomsFacingInward)
{
    // Everything but the ribs and the pillar, which stand inside the shell:
    // the rotunda and its dome, about 3,200 cubic units, the ambulatory about
    // 2,400 and the arches between them.
    double volume = 0;
    for (const TdsMesh &m : Scenes_buildClosing().meshes)
        if (m.name != "RIBS" && m.name != "PILLAR")
            volume += SignedVolume(m);
    EXPECT_LT(volume, -5000);
    EXPECT_GT(volume, -6000);
}

TEST(ClosingSceneContent, EveryFrameCoversTheWholeScreen)
{
    Closing scene;
    for (int t = 0; t <= CLOSING_FRAMES; t++) {
        std::vector<uint8_t> frame = scene.draw(float(t));
        int bare = int(std::count(frame.begin(), frame.end(), 0));
        ASSERT_EQ(bare, 0) << "t " << t;
    }
}

struct Vec {
    double x, y, z;
};
static Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Distance from p to the segment ab.
static double SegmentDistance(Vec p, Vec a, Vec b)
{
    Vec ab = Sub(b, a), ap = Sub(p, a);
    double s = std::clamp(Dot(ap, ab) / std::max(Dot(ab, ab), 1e-12), 0.0, 1.0);
    Vec d = Sub(ap, {ab.x * s, ab.y * s, ab.z * s});
    return std::sqrt(Dot(d, d));
}

// Distance from p to the triangle abc: to its plane when p is over it, else to its nearest edge.
static double TriangleDistance(Vec p, Vec a, Vec b, Vec c)
{
    Vec n = Cross(Sub(b, a), Sub(c, a));
    double area = std::sqrt(Dot(n, n));
    if (area > 1e-12) {
        bool inside = Dot(Cross(Sub(b, a), Sub(p, a)), n) >= 0 && Dot(Cross(Sub(c, b), Sub(p, b)), n) >= 0 &&
                      Dot(Cross(Sub(a, c), Sub(p, c)), n) >= 0;
        if (inside)
            return std::fabs(Dot(Sub(p, a), n)) / area;
    }
    return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
}

TEST(ClosingSceneContent, CameraKeepsClearOfTheMasonry)
{
    Closing scene;
    TdsScene s = Scenes_buildClosing();
    for (int t = 0; t < CLOSING_FRAMES; t += 15) {
        scene.place(float(t));
        Vec eye = {scene.camera->position.x, scene.camera->position.y, scene.camera->position.z};
        double nearest = 1e9;
        for (const TdsMesh &m : s.meshes)
            for (const TdsFace &f : m.faces) {
                auto at = [&](uint16_t i) { return Vec{m.points[i * 3], m.points[i * 3 + 1], m.points[i * 3 + 2]}; };
                nearest = std::min(nearest, TriangleDistance(eye, at(f.a), at(f.b), at(f.c)));
            }
        EXPECT_GT(nearest, 1.0) << "t " << t;
    }
}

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

static std::vector<ScreenPoint> Vertices(Closing &scene, float t)
{
    scene.place(t);
    std::vector<ScreenPoint> points;
    for (const KitObject *o : scene.world->objects)
        for (size_t i = 0; i < o->vertices.size(); i++)
            points.push_back(Project(scene.camera, Kit_worldVertex(o, i)));
    return points;
}

// The farthest any vertex on the screen and a stride or more ahead moves from a to b.
static float LargestStep(Closing &scene, float a, float b)
{
    std::vector<ScreenPoint> from = Vertices(scene, a), to = Vertices(scene, b);
    float most = 0;
    auto seen = [](const ScreenPoint &p) { return p.z > 1.5f && p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 200; };
    for (size_t i = 0; i < from.size(); i++)
        if (seen(from[i]) && seen(to[i]))
            most = std::max(most, std::hypot(to[i].x - from[i].x, to[i].y - from[i].y));
    return most;
}

TEST(ClosingSceneContent, MotionIsGentleAndLoops)
{
    Closing scene;
    float most = 0;
    for (int t = 0; t < CLOSING_FRAMES; t++)
        most = std::max(most, LargestStep(scene, float(t), float(t + 1)));
    EXPECT_GT(most, 0.5f);  // it does move
    EXPECT_LT(most, 4.0f);  // but slowly, under the text
    // Across the wrap the step is like its neighbours', and the loop's end is its start.
    const float F = float(CLOSING_FRAMES);
    float before = LargestStep(scene, F - 2, F - 1), after = LargestStep(scene, 0, 1);
    EXPECT_LT(LargestStep(scene, F - 1, F), 1.2f * std::max(before, after) + 0.1f);
    EXPECT_EQ(scene.draw(F), scene.draw(0));
}

TEST(ClosingSceneContent, WritesPreviewsWhenAsked)
{
    const char *dir = getenv("AUBADE_PREVIEW_DIR");
    if (!dir)
        GTEST_SKIP() << "AUBADE_PREVIEW_DIR not set";
    std::string pcx = Test_readFile(AUBADE_BUILD_DIR "/content-out/hule2.pcx");
    ASSERT_GT(pcx.size(), 128u + 768u);
    Closing scene;
    std::vector<uint8_t> palette(768);
    ASSERT_TRUE(Pcx_decode((const uint8_t *)pcx.data(), int32_t(pcx.size()), scene.texture, 65536));
    for (int i = 0; i < 768; i++)
        palette[i] = uint8_t(pcx[pcx.size() - 768 + i]) >> 2;
    for (int t = 0; t < CLOSING_FRAMES; t += 250) {
        char name[64];
        snprintf(name, sizeof name, "/theend_%04d.png", t);
        WritePng(std::string(dir) + name, scene.draw(float(t)), palette.data());
    }
}
