// The chicken scene. Materials: "APE" (the pizza) on the floor, the slices
// and the second chicken, "BRASS" (rippled) on the first chicken and the lid,
// "COPPER" (the frame before) round the wall.
#include "content/scenes/chicken_scene.h"
#include "content/content.h"
#include "content/scenes/meshes.h"
#include "content/scenes/scenes.h"
#include "content/scenes/tracks.h"

#include <algorithm>
#include <cmath>

static constexpr double TURN = 2 * M_PI;
static constexpr int KEY_STEP = 10;
static constexpr int AROUND = 24, UP = 20;
static constexpr double BIRD = 1.3;  // the birds' and the egg's size
static constexpr int WALL_SIDES = 48;  // the bird grid: the chickens and the egg share it

struct Dir {
    double x, y, z;
};

static Dir Unit(Dir d)
{
    double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / l, d.y / l, d.z / l};
}

// How far towards a feature direction a unit direction points, sharpened.
static double Lobe(Dir d, Dir toward, double sharpness)
{
    Dir u = Unit(toward);
    return std::pow(std::max(0.0, d.x * u.x + d.y * u.y + d.z * u.z), sharpness);
}

// How far along d (a unit direction from the body's middle) the far side of
// a ball of radius a about c lies, or 0 where d misses it.
static double Ball(Dir d, Dir c, double a)
{
    double along = d.x * c.x + d.y * c.y + d.z * c.z;
    double k = along * along - (c.x * c.x + c.y * c.y + c.z * c.z) + a * a;
    return k < 0 ? 0 : along + std::sqrt(k);
}

// A chicken facing +X, feet at z = 0: a plump body and a round head, with a
// comb, beak, tail and two stumpy legs pushed out of them.
static Dir ChickenPoint(Dir d)
{
    double body = 1 / std::sqrt(d.x * d.x / 1.2 + d.y * d.y / 0.64 + d.z * d.z / 0.7);
    double r = std::max(body, Ball(d, {0.85, 0, 1.05}, 0.5)) + 0.35 * Lobe(d, {0.45, 0, 1}, 80) +
               0.6 * Lobe(d, {0.75, 0, 0.75}, 150) + 0.8 * Lobe(d, {-1, 0, 0.8}, 12) +
               0.75 * Lobe(d, {0.1, 0.4, -1}, 40) + 0.75 * Lobe(d, {0.1, -0.4, -1}, 40);
    return {BIRD * r * d.x, BIRD * r * d.y, BIRD * (r * d.z + 1.5)};
}

// An egg standing on its broad end.
static Dir EggPoint(Dir d)
{
    double narrow = 1 - 0.18 * d.z;
    return {BIRD * 0.95 * narrow * d.x, BIRD * 0.95 * narrow * d.y, BIRD * (1.25 * d.z + 1.25)};
}

// The bird grid round the shape: columns round, rows from bottom to top.
static TdsMesh Chicken_bird(const char *name, const char *material, Dir (*shape)(Dir))
{
    TdsMesh m;
    m.name = name;
    Mesh_addGrid(&m, AROUND, UP, false, [&](int c, int r) {
        double a = TURN * c / AROUND, e = M_PI * (double(r) / UP - 0.5);
        Dir p = shape({std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)});
        return MeshPoint{p.x, p.y, p.z, 2.0 * c / AROUND, double(r) / UP};
    });
    Mesh_assignMaterial(&m, material);
    return m;
}

// A disc reaching a little past the wall at height z, seen from above or
// below, its texture repeats times across the hall, so no seam opens where
// it meets the wall.
static void Chicken_disc(TdsMesh *m, double z, bool fromBelow, double repeats)
{
    const int rings = 6, sides = WALL_SIDES;
    const double radius = CHICKEN_HALL * 1.04;
    Mesh_addGrid(m, sides, rings, !fromBelow, [&](int c, int r) {
        double a = TURN * c / sides, s = radius * r / rings;
        double x = s * std::cos(a), y = s * std::sin(a);
        return MeshPoint{x, y, z, 0.5 + 0.5 * repeats * x / CHICKEN_HALL, 0.5 + 0.5 * repeats * y / CHICKEN_HALL};
    });
}

static TdsMesh Chicken_pizza()
{
    TdsMesh m;
    m.name = "PIZZA";
    Chicken_disc(&m, 0, false, 3);
    Mesh_assignMaterial(&m, "APE");
    return m;
}

static TdsMesh Chicken_lid()
{
    TdsMesh m;
    m.name = "LID";
    Chicken_disc(&m, CHICKEN_HEIGHT, true, 3);
    Mesh_assignMaterial(&m, "BRASS");
    return m;
}

// The round wall, seen from inside: the frame before, three times round.
static TdsMesh Chicken_wall()
{
    TdsMesh m;
    m.name = "WALL";
    const int sides = WALL_SIDES, rows = 4;
    Mesh_addGrid(&m, sides, rows, true, [](int c, int r) {
        double a = TURN * c / sides, z = CHICKEN_HEIGHT * r / rows;
        return MeshPoint{CHICKEN_HALL * std::cos(a), CHICKEN_HALL * std::sin(a), z, 3.0 * c / sides, z / CHICKEN_HEIGHT};
    });
    Mesh_assignMaterial(&m, "COPPER");
    return m;
}

// A slice of pizza pointing along +X, its tip at the origin, a slab seen
// from above and below.
static TdsMesh Chicken_slice(const char *name)
{
    TdsMesh m;
    m.name = name;
    const double length = 2.2, half = 0.45, thick = 0.12;
    for (int side = 0; side < 2; side++) {
        double z = side ? thick : -thick;
        std::vector<MeshPoint> rim;
        for (int k = 0; k <= 4; k++) {
            double a = half * (k / 2.0 - 1);
            rim.push_back({length * std::cos(a), length * std::sin(a), z, 0.5 + 0.2 * std::cos(a), 0.5 + 0.2 * std::sin(a)});
        }
        rim.push_back({0, 0, z, 0.5, 0.5});
        Mesh_addFan(&m, {0.6 * length, 0, z, 0.62, 0.5}, rim, side == 0);
    }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A chicken pecking its way round a small circle about (x, y).
static TdsNode Chicken_walker(int id, const char *name, double x, double y, double phase)
{
    TdsNode n = Track_restingNode(id, name);
    const int F = CHICKEN_FRAMES;
    n.position = Track_sampleVector(F, KEY_STEP, [=](double p, float out[3]) {
        double a = TURN * (3 * p + phase);
        out[0] = float(x + 0.8 * std::cos(a));
        out[1] = float(y + 0.8 * std::sin(a));
        out[2] = float(0.15 * std::fabs(std::sin(TURN * 19 * p)));  // hopping
    });
    n.rotation = Track_sampleTurn(F, KEY_STEP, [=](double p) {
        double a = TURN * (3 * p + phase);
        TrackTurn heading = Track_turnAbout(0, 0, 1, a + TURN / 4);
        TrackTurn peck = Track_turnAbout(0, 1, 0, 0.25 * std::sin(TURN * 23 * p));
        return Track_combine(heading, peck);
    });
    return n;
}

// Each slice flies a wavy circle high over the birds, above the camera, spinning.
static TdsNode Chicken_flier(int id, const std::string &name, int k)
{
    TdsNode n = Track_restingNode(id, name);
    const int F = CHICKEN_FRAMES;
    double phase = k / 4.0;
    n.position = Track_sampleVector(F, KEY_STEP, [=](double p, float out[3]) {
        double a = TURN * (-2 * p + phase);
        out[0] = float(4.5 * std::cos(a));
        out[1] = float(4.5 * std::sin(a));
        out[2] = float(7.5 + 0.8 * std::sin(a * 2 + k));
    });
    n.rotation = Track_sampleTurn(F, KEY_STEP, [=](double p) {
        return Track_combine(Track_turnAbout(1, 0.3, 0, 0.4), Track_turnAbout(0, 0, 1, TURN * (7 * p + phase)));
    });
    return n;
}

// Twice round at a middle distance, low enough to see the birds from the
// side; the gaze stays on the pair.
static void Chicken_eye(double p, float out[3])
{
    double a = -TURN / 4 + TURN * 2 * p, reach = 10.3 + 1.5 * std::sin(TURN * 3 * p);
    out[0] = float(reach * std::cos(a));
    out[1] = float(reach * std::sin(a));
    out[2] = float(4 + 1.2 * std::sin(TURN * 5 * p));
}

static void Chicken_gaze(double p, float out[3])
{
    out[0] = float(0.8 * std::sin(TURN * 4 * p));
    out[1] = 0;
    out[2] = 2.4f;
}

TdsScene Scenes_buildChicken()
{
    TdsScene s;
    s.frames = CHICKEN_FRAMES;
    const int F = CHICKEN_FRAMES;
    s.meshes = {Chicken_bird("CHICK2", "APE", ChickenPoint), Chicken_bird("CHICKEN", "BRASS", ChickenPoint),
                Chicken_bird("EGG", "APE", EggPoint), Chicken_pizza(), Chicken_wall(), Chicken_lid()};
    for (int k = 0; k < 4; k++)
        s.meshes.push_back(Chicken_slice(("SLICE" + std::to_string(k + 1)).c_str()));
    s.lights = {{"LAMP", {0, 0, 9}, {1, 1, 1}}};

    // The egg is only a shape for the morph: hidden from the first frame.
    TdsNode egg = Track_restingNode(2, "EGG");
    egg.hide = {0};
    s.nodes = {Chicken_walker(0, "CHICK2", 2.0, 0, 0.5), Chicken_walker(1, "CHICKEN", -2.0, 0, 0), egg,
               Track_restingNode(3, "PIZZA"), Track_restingNode(4, "WALL"), Track_restingNode(5, "LID")};
    for (int k = 0; k < 4; k++)
        s.nodes.push_back(Chicken_flier(6 + k, "SLICE" + std::to_string(k + 1), k));

    TdsNode camera;
    camera.type = TDS_NODE_CAMERA;
    camera.id = 10;
    camera.name = "Camera01";
    camera.position = Track_sampleVector(F, KEY_STEP, Chicken_eye);
    camera.roll = Track_sampleValue(F, KEY_STEP, [](double p) { return 8 * std::sin(TURN * 3 * p); });
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = 11;
    target.name = "Camera01";
    target.position = Track_sampleVector(F, KEY_STEP, Chicken_gaze);
    float eye[3], gaze[3];
    Chicken_eye(0, eye);
    Chicken_gaze(0, gaze);
    s.cameras = {{"Camera01", {eye[0], eye[1], eye[2]}, {gaze[0], gaze[1], gaze[2]}, 0, 34}};
    s.nodes.push_back(camera);
    s.nodes.push_back(target);
    return s;
}

bool Scenes_writeChicken(const std::string &dir)
{
    return Content_writeFile(dir + "/chicke82.3ds", TdsWriter_build(Scenes_buildChicken()));
}
