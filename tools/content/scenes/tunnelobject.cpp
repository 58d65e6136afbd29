// The tunnel-object scene. The centre line is a tilted ellipse; the wall is
// carried along it on a frame that keeps "up" near the Z axis, so the rings
// of the wall stay upright. Ribs every few rings pass the camera like
// sleepers under a train and give the flight its speed. The knot weaves
// round the centre line a little ahead of the camera, which looks at it.
#include "content/scenes/tunnelobject_scene.h"
#include "content/content.h"
#include "content/scenes/meshes.h"
#include "content/scenes/scenes.h"
#include "content/scenes/tracks.h"
#include "content/pictures/holestone.h"

#include <cmath>

static constexpr double TURN = 2 * M_PI;
static constexpr int KEY_STEP = 10;        // frames between keys
static constexpr int WALL_SIDES = 16;      // faces round the tunnel
static constexpr int WALL_RINGS = 192;     // rings along the loop
static constexpr int RIB_EVERY = 4;        // rings between ribs
static constexpr double LEAD = 0.028;      // how far the knot flies ahead, in loops
static constexpr double WEAVE = 1.1;       // how far it strays from the centre line

struct Vec3 {
    double x, y, z;
};

static Vec3 Add(Vec3 a, Vec3 b, double k) { return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z}; }
static Vec3 Unit(Vec3 a)
{
    double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / l, a.y / l, a.z / l};
}
static Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The centre line at loop phase p (0..1), with the wall's frame there.
struct TunnelFrame {
    Vec3 centre, side, up;  // side and up: unit, across the line
};

static TunnelFrame Tunnel_at(double p)
{
    double s = TURN * p;
    Vec3 centre = {42 * std::cos(s), 30 * std::sin(s), 5 * std::sin(2 * s)};
    Vec3 along = Unit({-42 * std::sin(s), 30 * std::cos(s), 10 * std::cos(2 * s)});
    double lift = along.z;
    Vec3 up = Unit({-lift * along.x, -lift * along.y, 1 - lift * along.z});
    return {centre, Cross(along, up), up};
}

static Vec3 Tunnel_wall(const TunnelFrame &f, double angle, double radius)
{
    return Add(Add(f.centre, f.side, radius * std::cos(angle)), f.up, radius * std::sin(angle));
}

// The wall seen from inside: twice round the texture across, and the
// texture's length every eight rings along, so it closes on whole repeats.
static TdsMesh TunnelObject_wall()
{
    TdsMesh m;
    m.name = "TUNNEL";
    Mesh_addGrid(&m, WALL_SIDES, WALL_RINGS, false, [](int c, int r) {
        TunnelFrame f = Tunnel_at(double(r) / WALL_RINGS);
        double radius = r % RIB_EVERY == 0 ? TUNNEL_OBJECT_RIB : TUNNEL_OBJECT_RADIUS;
        Vec3 v = Tunnel_wall(f, TURN * c / WALL_SIDES, radius);
        return MeshPoint{v.x, v.y, v.z, 2.0 * c / WALL_SIDES, r / 8.0};
    });
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A round tube about a closed curve, its texture taken from the gilded boss
// of "hule2.pcx" by the way each point faces: towards the light the boss's
// lit upper left, away from it its shaded lower right. So the tube looks lit
// from one side, bright against the dark stone of the tunnel.
static void TunnelObject_litTube(TdsMesh *m, int count, int sides, double radius, Vec3 (*curve)(double s))
{
    const Vec3 light = Unit({0.3, -0.4, 0.85});
    const double lit[2] = {-0.737, -0.676};  // towards the boss's highlight, in texel columns and rows
    Mesh_addGrid(m, sides, count, true, [&](int c, int r) {
        double s = TURN * r / count, e = 1e-4;
        Vec3 at = curve(s), ahead = curve(s + e);
        Vec3 along = Unit(Add(ahead, at, -1));
        Vec3 across = Unit(Cross(along, {0, 0, 1}));
        Vec3 up = Cross(across, along);
        double a = TURN * c / sides;
        Vec3 n = Add(Add({0, 0, 0}, across, std::cos(a)), up, std::sin(a));
        double facing = n.x * light.x + n.y * light.y + n.z * light.z, aside = 0.35 * std::cos(a + s);
        double reach = 0.85 * HOLE_STONE_BOSS_R;
        double column = HOLE_STONE_BOSS_X + reach * (facing * lit[0] - aside * lit[1]);
        double row = HOLE_STONE_BOSS_Y + reach * (facing * lit[1] + aside * lit[0]);
        Vec3 p = Add(at, n, radius);
        return MeshPoint{p.x, p.y, p.z, column / 256, 1 - row / 256};
    });
}

// A (3, 2) torus knot about the origin.
static Vec3 Knot_curve(double s)
{
    double ring = 0.75 + 0.3 * std::cos(2 * s);
    return {ring * std::cos(3 * s), ring * std::sin(3 * s), 0.3 * std::sin(2 * s)};
}

static TdsMesh TunnelObject_knot()
{
    TdsMesh m;
    m.name = "KNOT";
    TunnelObject_litTube(&m, 120, 8, 0.2, Knot_curve);
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A thin ring of the given radius about the origin, in the XY plane.
template <int R100> static Vec3 Ring_curve(double s) { return {R100 / 100.0 * std::cos(s), R100 / 100.0 * std::sin(s), 0}; }

static TdsMesh TunnelObject_ring(const char *name, Vec3 (*curve)(double s))
{
    TdsMesh m;
    m.name = name;
    TunnelObject_litTube(&m, 48, 6, 0.07, curve);
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// Where the knot is at loop phase p: ahead of the camera, circling the
// centre line three times a loop.
static Vec3 Knot_at(double p)
{
    TunnelFrame f = Tunnel_at(p + LEAD);
    return Tunnel_wall(f, TURN * 3 * p, WEAVE * (0.6 + 0.4 * std::sin(TURN * 5 * p)));
}

static TdsNode TunnelObject_node(int id, const char *name, int parent)
{
    TdsNode n = Track_restingNode(id, name);
    n.parent = parent;
    return n;
}

static void Store(Vec3 v, float out[3])
{
    out[0] = float(v.x);
    out[1] = float(v.y);
    out[2] = float(v.z);
}

TdsScene Scenes_buildTunnelObject()
{
    TdsScene s;
    const int F = TUNNEL_OBJECT_FRAMES;
    s.frames = F;
    s.meshes = {TunnelObject_wall(), TunnelObject_knot(), TunnelObject_ring("BAND1", Ring_curve<135>),
                TunnelObject_ring("BAND2", Ring_curve<160>)};
    s.lights = {{"GLOW", {0, 0, 20}, {1, 0.9f, 0.7f}}};

    TdsNode wall = TunnelObject_node(0, "TUNNEL", -1);
    // The knot flies ahead and tumbles; the bands, its children, spin
    // about crossing axes around it.
    TdsNode knot = TunnelObject_node(1, "KNOT", -1);
    knot.position = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) { Store(Knot_at(p), out); });
    knot.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(1, 0, 0, TURN * 3 * p), Track_turnAbout(0, 0, 1, TURN * 7 * p));
    });
    TdsNode band1 = TunnelObject_node(2, "BAND1", 1);
    band1.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) { return Track_turnAbout(0, 1, 0, TURN * 9 * p); });
    TdsNode band2 = TunnelObject_node(3, "BAND2", 1);
    band2.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(1, 0, 0, TURN / 4), Track_turnAbout(0, 1, 0, -TURN * 11 * p));
    });

    // The camera rides the centre line, a little below it, rolling gently
    // from side to side; it looks at the knot.
    TdsNode camera;
    camera.type = TDS_NODE_CAMERA;
    camera.id = 4;
    camera.name = "Camera01";
    camera.position = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) {
        TunnelFrame f = Tunnel_at(p);
        Store(Add(f.centre, f.up, -0.4), out);
    });
    camera.roll = Track_sampleValue(F, KEY_STEP, [](double p) { return 25 * std::sin(TURN * 2 * p); });
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = 5;
    target.name = "Camera01";
    target.position = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) { Store(Knot_at(p), out); });

    // Where the keyframer starts it; the lens gives a field of view of 80 degrees.
    TunnelFrame f0 = Tunnel_at(0);
    Vec3 eye = Add(f0.centre, f0.up, -0.4), knot0 = Knot_at(0);
    s.cameras = {{"Camera01", {float(eye.x), float(eye.y), float(eye.z)},
                  {float(knot0.x), float(knot0.y), float(knot0.z)}, 0, 30}};
    s.nodes = {wall, knot, band1, band2, camera, target};
    return s;
}

bool Scenes_writeTunnelObject(const std::string &dir)
{
    return Content_writeFile(dir + "/tunnelo.3ds", TdsWriter_build(Scenes_buildTunnelObject()));
}
