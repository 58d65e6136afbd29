// The rasterizer and the world's drawing: shared edges drawn exactly once,
// closed meshes without holes, near-plane clipping, depth order,
// perspective-correct texturing, the viewport, culling and materials.
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/rast.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

static const RastView view = {100, 100, 160, 100};

struct Canvas {
    KitRaster raster;
    std::vector<uint8_t> pixels;
    explicit Canvas(int pitch = 320, uint8_t fill = 0)
    {
        raster = {0, 319, 0, 199, pitch, std::vector<float>(320 * 200, 0.0f)};
        pixels.assign((size_t)pitch * 200, fill);
    }
    void draw(const RastVertex tri[3], const uint8_t *texture = nullptr, uint8_t flat = 1)
    {
        Rast_drawTriangle(&raster, view, pixels.data(), tri, texture, flat);
    }
    uint8_t at(int x, int y) const { return pixels[(size_t)y * raster.pitch + x]; }
};

static double Det(const RastVertex t[3])
{
    KitVec a = {t[0].x, t[0].y, t[0].z}, b = {t[1].x, t[1].y, t[1].z}, c = {t[2].x, t[2].y, t[2].z};
    return Vec_dot(a, Vec_cross(b, c));
}

// Front-facing order of three points.
static void Front(RastVertex t[3])
{
    if (Det(t) < 0)
        std::swap(t[1], t[2]);
}

// A fan of thin triangles around a centre: every inner edge is shared.
TEST(KitRaster, SharedEdgesAreDrawnExactlyOnceWithoutGaps)
{
    for (double turn : {0.0, 0.1234, 0.5, 1.0}) {
        const int spokes = 23;
        std::vector<int> count(320 * 200, 0);
        RastVertex centre = {0.0137f, -0.0211f, 1, 0, 0};
        for (int i = 0; i < spokes; i++) {
            double a0 = turn + 2 * M_PI * i / spokes, a1 = turn + 2 * M_PI * (i + 1) / spokes;
            RastVertex tri[3] = {centre, {(float)(0.9 * std::cos(a0)), (float)(0.9 * std::sin(a0)), 1, 0, 0},
                                 {(float)(0.9 * std::cos(a1)), (float)(0.9 * std::sin(a1)), 1, 0, 0}};
            Front(tri);
            Canvas c;
            c.draw(tri);
            for (int p = 0; p < 320 * 200; p++)
                count[p] += c.pixels[p];
        }
        int holes = 0, twice = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                twice += count[y * 320 + x] > 1;
                // Well inside the polygon (radius 90 px, inscribed circle above 88 px).
                double dx = x + 0.5 - 160, dy = y + 0.5 - 100;
                holes += std::sqrt(dx * dx + dy * dy) < 85 && count[y * 320 + x] == 0;
            }
        EXPECT_EQ(twice, 0) << turn;
        EXPECT_EQ(holes, 0) << turn;
    }
}

// A mesh of triangles a few pixels across, their corners on pixel centres
// and pixel borders so that many centres lie exactly on shared edges, level
// and upright ones included, running past the viewport's right end (a width
// that is not a multiple of four). Every pixel inside is drawn exactly once.
TEST(KitRaster, SmallTrianglesShareTheirEdgesExactly)
{
    const float xs[] = {80.5f, 82.5f, 83.5f, 86.0f, 88.5f, 92.5f, 95.5f, 97.0f, 100.5f, 103.5f, 106.0f};
    const float ys[] = {30.5f, 32.5f, 33.5f, 36.0f, 38.5f, 41.5f, 44.5f};
    const int columns = sizeof xs / sizeof xs[0], rows = sizeof ys / sizeof ys[0];
    std::vector<int> count(400 * 200, 0);
    KitRaster probe = {10, 101, 20, 79, 400, {}};
    RastView v = Rast_view(&probe, 90, 1.0f);
    // The camera-space point at depth 1 that projects to screen (sx, sy).
    auto at = [&](float sx, float sy) {
        return RastVertex{(sx - v.centreX) / v.focalX, (v.centreY - sy) / v.focalY, 1, 0, 0};
    };
    for (int j = 0; j + 1 < rows; j++)
        for (int i = 0; i + 1 < columns; i++) {
            RastVertex a = at(xs[i], ys[j]), b = at(xs[i + 1], ys[j]), c = at(xs[i], ys[j + 1]),
                       d = at(xs[i + 1], ys[j + 1]);
            // The cells' diagonals lean both ways.
            RastVertex halves[2][3] = {{a, b, (i + j) % 2 ? d : c}, {(i + j) % 2 ? a : b, d, c}};
            for (RastVertex *tri : halves) {
                Front(tri);
                Canvas canvas(400);
                canvas.raster.x0 = 10;
                canvas.raster.x1 = 101;
                canvas.raster.y0 = 20;
                canvas.raster.y1 = 79;
                Rast_drawTriangle(&canvas.raster, v, canvas.pixels.data(), tri, nullptr, 1);
                for (size_t p = 0; p < count.size(); p++)
                    count[p] += canvas.pixels[p];
            }
        }
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 400; x++) {
            bool inside = x + 0.5 >= xs[0] && x + 0.5 < xs[columns - 1] && y + 0.5 >= ys[0] && y + 0.5 < ys[rows - 1];
            bool shown = x >= 10 && x <= 101;
            ASSERT_EQ(count[y * 400 + x], inside && shown ? 1 : 0) << x << "," << y;
        }
}

TEST(KitRaster, BackFacesAreCulled)
{
    RastVertex tri[3] = {{-0.5f, -0.5f, 2, 0, 0}, {0.5f, -0.5f, 2, 0, 0}, {0, 0.5f, 2, 0, 0}};
    Front(tri);
    Canvas front, back;
    front.draw(tri);
    std::swap(tri[1], tri[2]);
    back.draw(tri);
    EXPECT_EQ(front.at(160, 100), 1);
    EXPECT_EQ(std::count(back.pixels.begin(), back.pixels.end(), 1), 0);
}

TEST(KitRaster, NearerFacesHideFartherOnesInEitherOrder)
{
    RastVertex nearTri[3] = {{-1, -1, 2, 0, 0}, {1, -1, 2, 0, 0}, {0, 1, 2, 0, 0}};
    RastVertex farTri[3] = {{-2, -2, 4, 0, 0}, {2, -2, 4, 0, 0}, {0, 2, 4, 0, 0}};
    Front(nearTri);
    Front(farTri);
    Canvas a, b;
    a.draw(nearTri, nullptr, 5);
    a.draw(farTri, nullptr, 9);
    b.draw(farTri, nullptr, 9);
    b.draw(nearTri, nullptr, 5);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.at(160, 100), 5);
}

TEST(KitRaster, TriangleCrossingTheNearPlaneIsClippedNotWrapped)
{
    // Two corners in front on the left, one behind the eye on the right.
    RastVertex tri[3] = {{-1, -0.5f, 2, 0, 0}, {-1, 0.5f, 2, 0, 0}, {1, 0, -1, 0, 0}};
    Front(tri);
    Canvas c;
    c.draw(tri);
    EXPECT_EQ(c.at(300, 100), 1);  // the visible part runs off the right edge
    EXPECT_EQ(c.at(120, 100), 1);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 105; x++)
            ASSERT_EQ(c.at(x, y), 0) << x << "," << y;  // a wrapped corner would land here
    // Entirely behind: nothing.
    RastVertex behind[3] = {{-1, -1, -2, 0, 0}, {1, -1, -2, 0, 0}, {0, 1, -2, 0, 0}};
    Front(behind);
    Canvas d;
    d.draw(behind);
    EXPECT_EQ(std::count(d.pixels.begin(), d.pixels.end(), 1), 0);
}

TEST(KitRaster, ViewportAndPitchBoundTheDrawing)
{
    Canvas c(400, 0xAA);
    c.raster.x0 = 10;
    c.raster.x1 = 99;
    c.raster.y0 = 20;
    c.raster.y1 = 79;
    RastView v = Rast_view(&c.raster, 90, 1.0f);
    EXPECT_FLOAT_EQ(v.centreX, 55);
    EXPECT_FLOAT_EQ(v.centreY, 50);
    RastVertex tri[3] = {{-50, -50, 1, 0, 0}, {50, -50, 1, 0, 0}, {0, 50, 1, 0, 0}};
    Front(tri);
    Rast_drawTriangle(&c.raster, v, c.pixels.data(), tri, nullptr, 1);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 400; x++) {
            bool inside = x >= 10 && x <= 99 && y >= 20 && y <= 79;
            ASSERT_EQ(c.at(x, y), inside ? 1 : 0xAA) << x << "," << y;
        }
}

// Vertices projected together, four at a time where they can be, agree with
// each projected alone: the clipping bits always, the projection wherever
// it is used (inside every plane).
TEST(KitRaster, VerticesProjectedTogetherMatchOneByOne)
{
    Canvas c;
    const float inf = INFINITY, nan = NAN;
    const RastVertex vertices[] = {
        {0.3f, -0.2f, 2, 10, 20},     {-1.7f, 0.9f, 1.5f, -300, 7}, {5, 0, 1, 0, 0},        {0, -5, 1, 0, 0},
        {0.01f, 0.02f, 0.05f, 1, 1},  {0, 0, -3, 0, 0},             {inf, 0, 1, 0, 0},      {0, nan, 1, 0, 0},
        {1e30f, 1e30f, 1e-30f, 0, 0}, {-0.33f, 0.47f, 9.5f, 255, 0}, {1.59f, 0.99f, 1, 5, 5}, {0.1f, 0.1f, 0.1f, 2, 3},
        {0.77f, -0.61f, 3.3f, 1e6f, -1e6f},
    };
    // Then a spread of ordinary ones, most of them in view.
    std::vector<RastVertex> all(std::begin(vertices), std::end(vertices));
    for (int i = 0; i < 999; i++)
        all.push_back({(float)std::sin(i * 1.7) * 1.5f, (float)std::cos(i * 2.3), 0.5f + (i % 37) * 0.3f,
                       (float)(i % 300), (float)(i % 77) * 3});
    const size_t count = all.size();
    std::vector<RastPoint> together(count);
    unsigned shared = Rast_projectAll(&c.raster, view, all.data(), together.data(), count);
    unsigned each = ~0u;
    for (size_t i = 0; i < count; i++) {
        RastPoint alone;
        each &= Rast_projectAll(&c.raster, view, &all[i], &alone, 1);
        EXPECT_EQ(together[i].outside, alone.outside) << i;
        if (alone.outside == 0) {
            EXPECT_EQ(std::memcmp(&together[i], &alone, sizeof alone), 0) << i;
            EXPECT_NEAR(alone.x, 160 + 100 * all[i].x / all[i].z, 1.0 / 32) << i;
        }
    }
    EXPECT_EQ(shared, each);
    EXPECT_EQ(together[0].outside, 0u);
    EXPECT_EQ(together[5].outside & 1, 1u);  // behind the eye
    EXPECT_EQ(together[6].outside, RAST_UNUSABLE);
}

// A floor and a wall receding from the eye: every pixel shows the texel
// that a ray through its centre meets, computed in double precision. Only
// where that point lies within 1/20 texel of a texel's border (the corners
// are snapped to 1/16 pixel) may the neighbouring texel show. Along the
// wall's rows the depth changes, so stepping texels linearly between
// divides would fail here.
TEST(KitRaster, TexturesArePerspectiveCorrect)
{
    std::vector<uint8_t> tex(65536);
    for (int r = 0; r < 256; r++)
        for (int col = 0; col < 256; col++)
            tex[r * 256 + col] = (uint8_t)((r & 15) << 4 | (col & 15));
    // A plane at -1 on one axis, from z = 1 to z = 20 and from -4 to 4 on
    // the other; u = (across + 4) * 32, v = z * 12.
    const struct {
        const char *name;
        bool wall;  // plane x = -1, else y = -1
    } planes[] = {{"floor", false}, {"wall", true}};
    for (const auto &plane : planes) {
        auto corner = [&](float across, float z) {
            return plane.wall ? RastVertex{-1, across, z, (across + 4) * 32, z * 12}
                              : RastVertex{across, -1, z, (across + 4) * 32, z * 12};
        };
        RastVertex t1[3] = {corner(-4, 1), corner(4, 1), corner(4, 20)};
        RastVertex t2[3] = {corner(-4, 1), corner(4, 20), corner(-4, 20)};
        Front(t1);
        Front(t2);
        Canvas c(320, 0xFF);
        c.draw(t1, tex.data());
        c.draw(t2, tex.data());
        int checked = 0, wrong = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                double rx = (x + 0.5 - 160) / 100, ry = -(y + 0.5 - 100) / 100;  // ray (rx, ry, 1)
                double toward = plane.wall ? rx : ry;
                if (toward >= 0)
                    continue;
                double z = -1 / toward, across = (plane.wall ? ry : rx) * z;
                if (z < 1.05 || z > 19.5 || across < -3.9 || across > 3.9)
                    continue;
                double s = (across + 4) * 32, t = z * 12;
                int got = c.at(x, y), gs = got & 15, gt = got >> 4;
                bool near = false;
                for (double ds : {-0.05, 0.0, 0.05})
                    for (double dt : {-0.05, 0.0, 0.05})
                        near |= ((int)std::floor(s + ds) & 15) == gs && ((int)std::floor(t + dt) & 15) == gt;
                checked++;
                wrong += !near;
            }
        EXPECT_GT(checked, 5000) << plane.name;
        EXPECT_EQ(wrong, 0) << plane.name;
    }
}

// World-level: a closed mesh seen from several sides draws each pixel at
// most once per face and leaves no hole inside its outline.
static KitObject *Sphere(int rings, int segments)
{
    KitObject *o = Kit_newObject("BALL");
    KitMesh *m = o->mesh;
    m->hidden = false;
    m->groupNames = {"APE"};
    o->vertices.push_back({0, 0, 1});
    for (int r = 1; r < rings; r++)
        for (int s = 0; s < segments; s++) {
            double th = M_PI * r / rings, ph = 2 * M_PI * s / segments;
            o->vertices.push_back({(float)(std::sin(th) * std::cos(ph)), (float)(std::sin(th) * std::sin(ph)),
                                   (float)std::cos(th)});
        }
    o->vertices.push_back({0, 0, -1});
    uint16_t last = (uint16_t)(o->vertices.size() - 1);
    auto at = [&](int r, int s) { return (uint16_t)(1 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; s++) {
        m->faces.push_back({0, at(1, s), at(1, s + 1), 0});
        m->faces.push_back({last, at(rings - 1, s + 1), at(rings - 1, s), 0});
        for (int r = 1; r < rings - 1; r++) {
            m->faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1), 0});
            m->faces.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1), 0});
        }
    }
    m->uvs.assign(o->vertices.size() * 2, 0.0f);
    return o;
}

struct TestWorld {
    KitWorld *world = Kit_createWorld();
    KitCamera *camera = Kit_createCamera("CAMERA");
    KitMaterial *ape = Kit_createMaterial("APE", KIT_MAPPING, KIT_TEXTURE_PALETIZED8, 0);
    uint8_t *pixels = (uint8_t *)std::malloc(65536);
    TestWorld()
    {
        Kit_startUp();
        world->camera = camera;
        std::memset(pixels, 1, 65536);
        uint8_t *palette = (uint8_t *)std::calloc(768, 1);
        palette[3] = 63;
        EXPECT_EQ(Kit_setTexture(ape, 256, 256, pixels, palette), 0);
        Kit_addMaterial(world, ape);
        EXPECT_EQ(Kit_setRenderMode(world, 1), 0);
    }
    ~TestWorld()
    {
        Kit_destroyWorld(world);
        Kit_destroyCamera(camera);
    }
};

TEST(KitRaster, ClosedMeshHasNoHolesAndNoDoubleDrawnPixels)
{
    TestWorld t;
    KitObject *ball = Sphere(9, 14);
    Kit_addObject(t.world, ball);
    ASSERT_EQ(Kit_compileMeshes(t.world), 0);
    ASSERT_EQ(Kit_compileMaterials(t.world), 0);
    ASSERT_EQ(Kit_setViewport(t.world, 0, 319, 0, 199, 320), 0);
    std::vector<KitMaterial *> all = ball->mesh->faceMaterials;
    const KitVec eyes[] = {{0, -4, 0}, {3, -2, 1.5f}, {-1.7f, 2.2f, -2.9f}, {0.01f, 0.02f, 3.5f}};
    for (KitVec eye : eyes) {
        Kf_aimCamera(t.camera, eye, {0.05f, -0.03f, 0.02f}, 17);
        std::vector<int> count(64000, 0);
        for (size_t f = 0; f < all.size(); f++) {
            std::fill(ball->mesh->faceMaterials.begin(), ball->mesh->faceMaterials.end(), nullptr);
            ball->mesh->faceMaterials[f] = all[f];
            std::vector<uint8_t> frame(64000, 0);
            Kit_beginFrame(t.world);
            Kit_renderWorld(t.world, frame.data());
            for (int p = 0; p < 64000; p++)
                count[p] += frame[p] != 0;
        }
        ball->mesh->faceMaterials = all;
        EXPECT_EQ(std::count_if(count.begin(), count.end(), [](int c) { return c > 1; }), 0);
        // The outline is convex: each row's covered pixels form one run.
        int covered = 0;
        for (int y = 0; y < 200; y++) {
            int first = -1, last = -1;
            for (int x = 0; x < 320; x++)
                if (count[y * 320 + x]) {
                    covered++;
                    first = first < 0 ? x : first;
                    last = x;
                }
            for (int x = first; x >= 0 && x <= last; x++)
                ASSERT_EQ(count[y * 320 + x], 1) << "hole at " << x << "," << y;
        }
        EXPECT_GT(covered, 2000);
    }
}

TEST(KitRaster, WorldDrawsOverTheBufferAndSkipsFacesWithoutMaterial)
{
    TestWorld t;
    KitObject *quad = Kit_newObject("QUAD");
    quad->mesh->hidden = false;
    quad->vertices = {{-1, 5, -1}, {1, 5, -1}, {1, 5, 1}, {-1, 5, 1}};
    quad->mesh->uvs.assign(8, 0.0f);
    quad->mesh->groupNames = {"APE", "UNKNOWN"};
    quad->mesh->faces = {{0, 1, 2, 0}, {0, 2, 3, 1}};  // lower right: APE; upper left: no material
    Kit_addObject(t.world, quad);
    Kit_addObject(t.world, Kit_createMarker(0.1f, 0.1f, 0.1f));
    ASSERT_EQ(Kit_compileMeshes(t.world), 0);
    ASSERT_EQ(Kit_compileMaterials(t.world), 0);
    EXPECT_EQ(t.world->palette[3], 63);  // the shared palette keeps index 1
    ASSERT_EQ(Kit_setViewport(t.world, 0, 319, 0, 199, 320), 0);
    Kit_setCameraPosition(t.camera, 0, 0, 0);
    Kit_setCameraAngles(t.camera, 0, 0, 0);
    std::vector<uint8_t> frame(64000, 7);
    Kit_beginFrame(t.world);
    Kit_renderWorld(t.world, frame.data());
    Kit_endFrame(t.world);
    EXPECT_EQ(frame[0], 7);                  // untouched background
    EXPECT_EQ(frame[120 * 320 + 180], 1);    // lower right half of the quad
    EXPECT_EQ(frame[80 * 320 + 140], 7);     // upper left: no world material
    // Rewritten vertices show in the next frame.
    for (KitVec &v : quad->vertices)
        v.x += 10;
    std::fill(frame.begin(), frame.end(), 7);
    Kit_beginFrame(t.world);
    Kit_renderWorld(t.world, frame.data());
    EXPECT_EQ(frame[120 * 320 + 180], 7);
}
