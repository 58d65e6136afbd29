// The chicken scene. Materials: "APE" ("pizza.pcx": the pizza, and strips
// of lit colour for the birds) on the floor, the slices and both chickens,
// "BRASS" (rippled) on the lid, "COPPER" (the frame before) round the wall.
#include "content/scenes/chicken_scene.h"
#include "content/content.h"
#include "content/scenes/meshes.h"
#include "content/scenes/scenes.h"
#include "content/scenes/tracks.h"
#include "content/pictures/pizza.h"

#include <algorithm>
#include <cmath>

static constexpr double TURN = 2 * M_PI;
static constexpr int KEY_STEP = 10;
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

// The light baked into the birds: from above, a little from the front.
static const Dir LIGHT = Unit({0.35, -0.3, 0.9});

// A place on a strip of "pizza.pcx" for a point facing n: the strip's
// shadow for points turned from the light, its light for points facing it.
static void Chicken_stripPoint(PizzaStrip strip, Dir n, double *u, double *v)
{
    double facing = n.x * LIGHT.x + n.y * LIGHT.y + n.z * LIGHT.z;
    double column = PIZZA_STRIP_X + 1 + (PIZZA_STRIP_W - 2) * (0.5 + 0.5 * facing);
    double row = PIZZA_STRIP_Y + PIZZA_STRIP_H * (int(strip) + 0.5);
    *u = column / 256;
    *v = 1 - row / 256;
}

// One part of a bird: an ellipsoid about centre with half-sizes size, tipped
// by pitch about the Y axis (positive lifts its front), in bird units (the
// bird stands on z = 0 facing +X, about three units tall).
struct BirdPart {
    Dir centre, size;
    double pitch;
    int columns, rows;
    PizzaStrip strip;
    bool shell;  // part of the body's outline, which becomes the egg's shell
};

static Dir Pitch(Dir d, double pitch)
{
    return {d.x * std::cos(pitch) - d.z * std::sin(pitch), d.y, d.x * std::sin(pitch) + d.z * std::cos(pitch)};
}

// A chicken a child would name: a plump body, neck and head, a comb of three
// lobes, a beak, a wattle, eyes, folded wings, a raised tail and two legs on
// flat feet. Every part is its own closed ellipsoid, so the egg can take
// each point over.
static const BirdPart BIRD_PARTS[] = {
    {.centre = {0, 0, 1.5}, .size = {1.2, 0.85, 0.85}, .pitch = 0.15, .columns = 16, .rows = 10, .strip = PIZZA_WHITE, .shell = true},
    {.centre = {0.72, 0, 2.15}, .size = {0.36, 0.34, 0.6}, .pitch = -0.45, .columns = 10, .rows = 6, .strip = PIZZA_WHITE, .shell = false},
    {.centre = {0.98, 0, 2.65}, .size = {0.46, 0.38, 0.42}, .pitch = 0, .columns = 12, .rows = 8, .strip = PIZZA_WHITE, .shell = false},
    {.centre = {1.5, 0, 2.58}, .size = {0.28, 0.1, 0.08}, .pitch = -0.2, .columns = 8, .rows = 4, .strip = PIZZA_YELLOW, .shell = false},
    {.centre = {0.78, 0, 3.06}, .size = {0.14, 0.06, 0.2}, .pitch = 0.4, .columns = 8, .rows = 4, .strip = PIZZA_RED, .shell = false},
    {.centre = {0.98, 0, 3.14}, .size = {0.14, 0.06, 0.24}, .pitch = 0, .columns = 8, .rows = 4, .strip = PIZZA_RED, .shell = false},
    {.centre = {1.18, 0, 3.04}, .size = {0.13, 0.06, 0.2}, .pitch = -0.4, .columns = 8, .rows = 4, .strip = PIZZA_RED, .shell = false},
    {.centre = {1.3, 0, 2.28}, .size = {0.1, 0.06, 0.2}, .pitch = 0, .columns = 8, .rows = 4, .strip = PIZZA_RED, .shell = false},
    {.centre = {1.26, 0.3, 2.75}, .size = {0.07, 0.05, 0.07}, .pitch = 0, .columns = 6, .rows = 4, .strip = PIZZA_BLACK, .shell = false},
    {.centre = {1.26, -0.3, 2.75}, .size = {0.07, 0.05, 0.07}, .pitch = 0, .columns = 6, .rows = 4, .strip = PIZZA_BLACK, .shell = false},
    {.centre = {-0.05, 0.8, 1.65}, .size = {0.8, 0.16, 0.48}, .pitch = 0.3, .columns = 10, .rows = 6, .strip = PIZZA_WHITE, .shell = false},
    {.centre = {-0.05, -0.8, 1.65}, .size = {0.8, 0.16, 0.48}, .pitch = 0.3, .columns = 10, .rows = 6, .strip = PIZZA_WHITE, .shell = false},
    {.centre = {-1.2, 0, 2.3}, .size = {0.3, 0.14, 0.72}, .pitch = 0.5, .columns = 8, .rows = 6, .strip = PIZZA_WHITE, .shell = false},
    {.centre = {0.1, 0.35, 0.42}, .size = {0.08, 0.08, 0.45}, .pitch = 0, .columns = 6, .rows = 4, .strip = PIZZA_YELLOW, .shell = false},
    {.centre = {0.1, -0.35, 0.42}, .size = {0.08, 0.08, 0.45}, .pitch = 0, .columns = 6, .rows = 4, .strip = PIZZA_YELLOW, .shell = false},
    {.centre = {0.3, 0.35, 0.04}, .size = {0.36, 0.16, 0.04}, .pitch = 0, .columns = 6, .rows = 3, .strip = PIZZA_YELLOW, .shell = false},
    {.centre = {0.3, -0.35, 0.04}, .size = {0.36, 0.16, 0.04}, .pitch = 0, .columns = 6, .rows = 3, .strip = PIZZA_YELLOW, .shell = false},
};

// An egg standing on its broad end, in bird units: the point of its shell in
// direction d from its middle.
static constexpr double EGG_MIDDLE = 1.25;
static Dir EggPoint(Dir d)
{
    double narrow = 1 - 0.18 * d.z;
    return {0.95 * narrow * d.x, 0.95 * narrow * d.y, 1.25 * d.z + EGG_MIDDLE};
}

// A bird, or with egg its egg: every point of every part moved onto the egg's
// shell along its direction from the egg's middle, the parts that are not
// the body's outline a little inside it, so the egg's surface is the body's.
// The feathers of a bird take the strip plumage; beak, comb and legs keep theirs.
static TdsMesh Chicken_bird(const char *name, PizzaStrip plumage, bool egg)
{
    TdsMesh m;
    m.name = name;
    for (const BirdPart &part : BIRD_PARTS)
        Mesh_addGrid(&m, part.columns, part.rows, false, [&](int c, int r) {
            double a = TURN * c / part.columns, e = M_PI * (double(r) / part.rows - 0.5);
            Dir d = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
            Dir p = Pitch({part.size.x * d.x, part.size.y * d.y, part.size.z * d.z}, part.pitch);
            p = {p.x + part.centre.x, p.y + part.centre.y, p.z + part.centre.z};
            Dir n = Unit(Pitch({d.x / part.size.x, d.y / part.size.y, d.z / part.size.z}, part.pitch));
            if (egg) {
                Dir out = Unit({p.x, p.y, p.z - EGG_MIDDLE});
                Dir shell = EggPoint(out);
                double inside = part.shell ? 1 : 0.94;
                p = {shell.x * inside, shell.y * inside, EGG_MIDDLE + (shell.z - EGG_MIDDLE) * inside};
            }
            double u, v;
            Chicken_stripPoint(part.strip == PIZZA_WHITE ? plumage : part.strip, n, &u, &v);
            return MeshPoint{BIRD * p.x, BIRD * p.y, BIRD * p.z, u, v};
        });
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A disc reaching a little past the wall at height z, seen from above or
// below; its texture runs perUnit texture widths a scene unit from the
// texture's middle over the hall's middle.
static void Chicken_disc(TdsMesh *m, double z, bool fromBelow, double perUnit)
{
    const int rings = 6, sides = WALL_SIDES;
    const double radius = CHICKEN_HALL * 1.04;
    Mesh_addGrid(m, sides, rings, !fromBelow, [&](int c, int r) {
        double a = TURN * c / sides, s = radius * r / rings;
        double x = s * std::cos(a), y = s * std::sin(a);
        return MeshPoint{x, y, z, 0.5 + perUnit * x, 0.5 + perUnit * y};
    });
}

// The one pizza fills the floor, its crust just short of the wall.
static constexpr double PIZZA_REACH = 12.6;

static TdsMesh Chicken_pizza()
{
    TdsMesh m;
    m.name = "PIZZA";
    Chicken_disc(&m, 0, false, PIZZA_RADIUS / 256 / PIZZA_REACH);
    Mesh_assignMaterial(&m, "APE");
    return m;
}

static TdsMesh Chicken_lid()
{
    TdsMesh m;
    m.name = "LID";
    Chicken_disc(&m, CHICKEN_HEIGHT, true, 1.5 / CHICKEN_HALL);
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
// from above and below, wearing one eighth of the pizza from tip to crust.
static TdsMesh Chicken_slice(const char *name)
{
    TdsMesh m;
    m.name = name;
    const double length = 2.2, half = 0.45, thick = 0.12;
    const double reach = PIZZA_RADIUS / 256, middle = M_PI / 8, spread = (M_PI / 8) / half * 0.9;
    for (int side = 0; side < 2; side++) {
        double z = side ? thick : -thick;
        std::vector<MeshPoint> rim;
        for (int k = 0; k <= 4; k++) {
            double a = half * (k / 2.0 - 1), t = middle + spread * a;
            rim.push_back({length * std::cos(a), length * std::sin(a), z, 0.5 + reach * std::cos(t), 0.5 + reach * std::sin(t)});
        }
        rim.push_back({0, 0, z, 0.5, 0.5});
        Mesh_addFan(&m, {0.6 * length, 0, z, 0.5 + 0.6 * reach * std::cos(middle), 0.5 + 0.6 * reach * std::sin(middle)}, rim,
                    side == 0);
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
    out[2] = float(5.2 + 1.0 * std::sin(TURN * 5 * p));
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
    s.meshes = {Chicken_bird("CHICK2", PIZZA_BROWN, false), Chicken_bird("CHICKEN", PIZZA_WHITE, false),
                Chicken_bird("EGG", PIZZA_WHITE, true), Chicken_pizza(), Chicken_wall(), Chicken_lid()};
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
    s.cameras = {{"Camera01", {eye[0], eye[1], eye[2]}, {gaze[0], gaze[1], gaze[2]}, 0, 30}};
    s.nodes.push_back(camera);
    s.nodes.push_back(target);
    return s;
}

bool Scenes_writeChicken(const std::string &dir)
{
    return Content_writeFile(dir + "/chicke82.3ds", TdsWriter_build(Scenes_buildChicken()));
}
