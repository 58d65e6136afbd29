// The four-screens scene. Materials: "APE" (tiles) on the floor, "BRASS"
// (other tiles) on the walls and ceiling, "CAMOUFLAGE" on the column,
// "COPPER" on the tower's casing, and the four screens "GRANITE" (the
// turning picture), "GLASS" (its copy), "PAT0003" (the ripple) and "SILVER"
// (the still picture). Each screen shows its whole texture once, upright.
#include "content/scenes/fourscreens_scene.h"
#include "content/content.h"
#include "content/scenes/meshes.h"
#include "content/scenes/scenes.h"
#include "content/scenes/tracks.h"

#include <cmath>

static constexpr double TURN = 2 * M_PI;
static constexpr int KEY_STEP = 35;  // frames between keys: a second
static constexpr double REPEAT = 4;       // world units the floor's tiles and the casings repeat over
static constexpr double WALL_REPEAT = 8;  // the walls' and ceiling's: seen from afar, they want bigger tiles
static constexpr double H = FOUR_SCREENS_HALF, CEILING = FOUR_SCREENS_HEIGHT;
static constexpr double TOWER = 3.4, TOWER_LOW = 2.8, TOWER_HIGH = 7.8;  // half width, bottom, top
static constexpr double SCREEN_HALF = 2.9, SCREEN_LOW = 3.1, SCREEN_HIGH = 7.5, SCREEN_OUT = 0.06;
static constexpr double COLUMN = 0.8;  // half width

struct Dir {
    double x, y, z;
};

static Dir Cross(Dir a, Dir b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A flat rectangle: corner + s * across + t * up for s, t in 0..1; its
// texture coordinates (in repeats) are s * uSpan + u0 and t * vSpan + v0.
struct Panel {
    Dir corner, across, up;
    double uSpan, vSpan, u0 = 0, v0 = 0;
};

// The panel split into columns x rows, seen from the side normal points to.
static void FourScreens_addPanel(TdsMesh *m, const Panel &p, int columns, int rows, Dir normal)
{
    Dir n = Cross(p.across, p.up);
    bool flipped = n.x * normal.x + n.y * normal.y + n.z * normal.z < 0;
    Mesh_addGrid(m, columns, rows, flipped, [&](int c, int r) {
        double s = double(c) / columns, t = double(r) / rows;
        return MeshPoint{p.corner.x + s * p.across.x + t * p.up.x, p.corner.y + s * p.across.y + t * p.up.y,
                         p.corner.z + s * p.across.z + t * p.up.z, s * p.uSpan + p.u0, t * p.vSpan + p.v0};
    });
}

// The faces added since first into a group of the material.
static void FourScreens_group(TdsMesh *m, size_t first, const char *material)
{
    TdsMaterialGroup g{material, {}};
    for (size_t f = first; f < m->faces.size(); f++)
        g.faces.push_back(uint16_t(f));
    m->groups.push_back(g);
}

// The four sides of a square prism about the vertical axis, facing out (or
// in), each side's across axis running left to right as seen from its front.
static void FourScreens_addSides(TdsMesh *m, double half, double low, double high, bool inward, int columns, int rows,
                                 double repeat)
{
    const Dir normals[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (const Dir &out : normals) {
        Dir n = inward ? Dir{-out.x, -out.y, 0} : out;
        Dir across = Cross({0, 0, 1}, n);  // across x up = n
        Dir mid = {out.x * half, out.y * half, low};
        Panel p{{mid.x - across.x * half, mid.y - across.y * half, low},
                {across.x * 2 * half, across.y * 2 * half, 0},
                {0, 0, high - low},
                2 * half / repeat,
                (high - low) / repeat};
        FourScreens_addPanel(m, p, columns, rows, n);
    }
}

static TdsMesh FourScreens_hall()
{
    TdsMesh m;
    m.name = "HALL";
    const int cells = 18;  // small faces keep the near-plane clipping local
    FourScreens_addPanel(&m, {{-H, -H, 0}, {2 * H, 0, 0}, {0, 2 * H, 0}, 2 * H / REPEAT, 2 * H / REPEAT}, cells,
                         cells, {0, 0, 1});
    FourScreens_group(&m, 0, "APE");
    size_t walls = m.faces.size();
    FourScreens_addSides(&m, H, 0, CEILING, true, cells, 6, WALL_REPEAT);
    FourScreens_addPanel(&m, {{-H, -H, CEILING}, {2 * H, 0, 0}, {0, 2 * H, 0}, 2 * H / WALL_REPEAT, 2 * H / WALL_REPEAT},
                         cells, cells, {0, 0, -1});
    FourScreens_group(&m, walls, "BRASS");
    return m;
}

static TdsMesh FourScreens_column()
{
    TdsMesh m;
    m.name = "COLUMN";
    FourScreens_addSides(&m, COLUMN, 0, CEILING, false, 1, 6, REPEAT);
    FourScreens_group(&m, 0, "CAMOUFLAGE");
    return m;
}

// The tower: a casing with a screen standing just proud of each side.
static TdsMesh FourScreens_tower()
{
    TdsMesh m;
    m.name = "TOWER";
    FourScreens_addSides(&m, TOWER, TOWER_LOW, TOWER_HIGH, false, 3, 3, REPEAT);
    FourScreens_addPanel(&m, {{-TOWER, -TOWER, TOWER_LOW}, {2 * TOWER, 0, 0}, {0, 2 * TOWER, 0}, 1.5, 1.5}, 3, 3,
                         {0, 0, -1});
    FourScreens_addPanel(&m, {{-TOWER, -TOWER, TOWER_HIGH}, {2 * TOWER, 0, 0}, {0, 2 * TOWER, 0}, 1.5, 1.5}, 3, 3,
                         {0, 0, 1});
    FourScreens_group(&m, 0, "COPPER");
    const char *screens[4] = {"GRANITE", "PAT0003", "GLASS", "SILVER"};
    const Dir normals[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int k = 0; k < 4; k++) {
        Dir n = normals[k], across = Cross({0, 0, 1}, n);
        double out = TOWER + SCREEN_OUT;
        size_t first = m.faces.size();
        FourScreens_addPanel(&m,
                             {{n.x * out - across.x * SCREEN_HALF, n.y * out - across.y * SCREEN_HALF, SCREEN_LOW},
                              {across.x * 2 * SCREEN_HALF, across.y * 2 * SCREEN_HALF, 0},
                              {0, 0, SCREEN_HIGH - SCREEN_LOW},
                              1,
                              1},
                             4, 4, n);
        FourScreens_group(&m, first, screens[k]);
    }
    return m;
}

// Once round a loop, closing in and drawing back three times, rising and sinking twice;
// the screens face it twice a loop, so each comes by both near and far.
static void FourScreens_eye(double p, float out[3])
{
    double a = -TURN / 4 + TURN * p, reach = 11.5 + 2.5 * std::sin(TURN * 3 * p);
    out[0] = float(reach * std::cos(a));
    out[1] = float(reach * std::sin(a));
    out[2] = float(4.6 + 1.8 * std::sin(TURN * 2 * p));
}

// The tower's middle, wandering a little so the view never settles.
static void FourScreens_gaze(double p, float out[3])
{
    out[0] = float(1.2 * std::cos(TURN * 3 * p));
    out[1] = float(1.2 * std::sin(TURN * 3 * p));
    out[2] = float(5.25 + 0.6 * std::sin(TURN * 2 * p));
}

TdsScene Scenes_buildFourScreens()
{
    TdsScene s;
    s.frames = FOUR_SCREENS_FRAMES;
    const int F = FOUR_SCREENS_FRAMES;
    s.meshes = {FourScreens_hall(), FourScreens_column(), FourScreens_tower()};
    s.lights = {{"LAMP", {0, 0, 9}, {1, 1, 1}}};
    TdsNode tower = Track_restingNode(2, "TOWER");
    // Against the camera's circling: each screen comes round every five seconds.
    tower.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) { return Track_turnAbout(0, 0, 1, -TURN * p); });

    TdsNode camera;
    camera.type = TDS_NODE_CAMERA;
    camera.id = 3;
    camera.name = "Camera01";
    camera.position = Track_sampleVector(F, KEY_STEP, FourScreens_eye);
    camera.roll = Track_sampleValue(F, KEY_STEP, [](double p) { return 6 * std::sin(TURN * 2 * p); });
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = 4;
    target.name = "Camera01";
    target.position = Track_sampleVector(F, KEY_STEP, FourScreens_gaze);
    float eye[3], gaze[3];
    FourScreens_eye(0, eye);
    FourScreens_gaze(0, gaze);
    // A lens of 34 mm: a field of view of about 70 degrees.
    s.cameras = {{"Camera01", {eye[0], eye[1], eye[2]}, {gaze[0], gaze[1], gaze[2]}, 0, 34}};
    s.nodes = {Track_restingNode(0, "HALL"), Track_restingNode(1, "COLUMN"), tower, camera, target};
    return s;
}

bool Scenes_writeFourScreens(const std::string &dir)
{
    return Content_writeFile(dir + "/4screens.3ds", TdsWriter_build(Scenes_buildFourScreens()));
}
