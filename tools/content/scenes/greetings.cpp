// The greetings scene. A monument stands on a stepped granite plinth: a
// twisted brass column, a gyroscope of two brass bands tumbling round it and a
// glass orb on top, with four glass obelisks at its corners. Around it a ring
// of copper mirror panels between brass pilasters shows the previous frame, so
// the monument repeats into the distance as the camera circles inside the
// ring; a glass roof closes it. The loop is longer than the scene's hold, so
// the show never sees it wrap.
#include "content/scenes/greetings_scene.h"
#include "content/content.h"
#include "content/scenes/meshes.h"
#include "content/scenes/scenes.h"
#include "content/scenes/tracks.h"

#include <cmath>

static constexpr int KEY_STEP = 20;  // frames between keys, under a second
static constexpr double TURN = 2 * M_PI;

// The ring of mirrors: panels between pilasters, facing the middle.
static constexpr int PANELS = 8;
static constexpr double RING = 13, RING_FLOOR = 0.4, RING_TOP = 9.6;
static constexpr double PILASTER_HALF = 0.55;
// Rows of "greet.pcx" as texture v: its polished gold band (v up to
// POLISHED) is the monument's, the dark bronze above it the hall's.
static constexpr double POLISHED = 0.2, BRONZE_LOW = 0.35, BRONZE_HIGH = 0.75;
// Where the gyroscope and the orb turn.
static constexpr double GYRO_HEIGHT = 4.6, ORB_HEIGHT = 7.1;

// A surface turned about the Z axis from a profile of (radius, height) points
// running from the top down and outward: its faces look outward.
static void Greetings_addTurned(TdsMesh *m, const std::vector<std::pair<double, double>> &profile, int segments,
                                double uSpan, double vSpan)
{
    Mesh_addGrid(m, int(profile.size()) - 1, segments, false, [&](int c, int r) {
        double a = TURN * r / segments;
        auto [radius, z] = profile[c];
        return MeshPoint{radius * std::cos(a), radius * std::sin(a), z, uSpan * Mesh_fold(double(r) / segments),
                         vSpan * c / (profile.size() - 1)};
    });
}

// The floor: a granite disc to beyond the mirrors, its texture laid flat.
static TdsMesh Greetings_floor()
{
    TdsMesh m;
    m.name = "FLOOR";
    const double rings[] = {0, 4, 8, 12, 16};
    Mesh_addGrid(&m, 4, 32, false, [&](int c, int r) {
        double a = TURN * r / 32, x = rings[c] * std::cos(a), y = rings[c] * std::sin(a);
        return MeshPoint{x, y, 0, x / 9, y / 9};
    });
    Mesh_assignMaterial(&m, "GRANITE");
    return m;
}

// The roof: a disc of glass over the ring, facing down, so that nothing
// above the mirrors is left black.
static TdsMesh Greetings_roof()
{
    TdsMesh m;
    m.name = "ROOF";
    const double rings[] = {0, 5, 10, RING + 0.7};
    Mesh_addGrid(&m, 3, 32, true, [&](int c, int r) {
        double a = TURN * r / 32, x = rings[c] * std::cos(a), y = rings[c] * std::sin(a);
        return MeshPoint{x, y, RING_TOP + 0.6, x / 7, y / 7};
    });
    Mesh_assignMaterial(&m, "GLASS");
    return m;
}

// A plinth of three octagonal steps.
static TdsMesh Greetings_plinth()
{
    TdsMesh m;
    m.name = "PLINTH";
    Greetings_addTurned(&m, {{0, 1.5}, {2.2, 1.5}, {2.2, 1.0}, {2.9, 1.0}, {2.9, 0.5}, {3.6, 0.5}, {3.6, 0}}, 8,
                        1.5, 0.9);
    Mesh_assignMaterial(&m, "GRANITE");
    return m;
}

// A square shaft from base to top, turning a quarter turn as it rises, made
// about the origin so that it spins about its own axis.
static TdsMesh Greetings_column()
{
    TdsMesh m;
    m.name = "COLUMN";
    const double base = 1.5, top = 6.2, reach = 0.6 * M_SQRT2;
    for (int side = 0; side < 4; side++)
        Mesh_addGrid(&m, 1, 10, false, [&](int c, int r) {
            double a = TURN * (side + c) / 4 + TURN / 4 * r / 10;
            return MeshPoint{reach * std::cos(a), reach * std::sin(a), base + (top - base) * r / 10,
                             0.3 * c + 0.25 * side, POLISHED * r / 10};
        });
    Mesh_addFan(&m, {0, 0, top, 0.5, POLISHED / 2}, [&] {
        std::vector<MeshPoint> rim;
        for (int side = 0; side < 4; side++) {
            double a = TURN * side / 4 + TURN / 4;
            rim.push_back(
                {reach * std::cos(a), reach * std::sin(a), top, 0.5 + 0.3 * std::cos(a), POLISHED / 2 + 0.08 * std::sin(a)});
        }
        return rim;
    }(), false);
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A flat band about the Z axis through the origin: outer face, upper rim,
// inner face, lower rim.
static TdsMesh Greetings_band(const char *name, double radius, double width, double thickness)
{
    TdsMesh m;
    m.name = name;
    Mesh_addBand(&m, 40, radius, width, thickness, 2, 2, POLISHED / 4);
    Mesh_assignMaterial(&m, "BRASS");
    return m;
}

// A sphere about the origin, from the north pole down.
static TdsMesh Greetings_orb()
{
    TdsMesh m;
    m.name = "ORB";
    std::vector<std::pair<double, double>> profile;
    for (int k = 0; k <= 8; k++) {
        double polar = M_PI * k / 8;
        profile.push_back({1.05 * std::sin(polar), 1.05 * std::cos(polar)});
    }
    Greetings_addTurned(&m, profile, 16, 2, 1);
    Mesh_assignMaterial(&m, "GLASS");
    return m;
}

// Four tapering glass shafts with pointed caps at the plinth's corners.
static TdsMesh Greetings_obelisks()
{
    TdsMesh m;
    m.name = "OBELISKS";
    for (int k = 0; k < 4; k++) {
        double place = TURN * (k + 0.5) / 4, cx = 5.2 * std::cos(place), cy = 5.2 * std::sin(place);
        auto corner = [&](int side, double half, double z) {
            double a = place + TURN * side / 4 + TURN / 8, reach = half * M_SQRT2;
            return MeshPoint{cx + reach * std::cos(a), cy + reach * std::sin(a), z, 0.25 * side, z / 6};
        };
        for (int side = 0; side < 4; side++)
            Mesh_addGrid(&m, 1, 1, false, [&](int c, int r) {
                return r ? corner(side + c, 0.32, 3.2) : corner(side + c, 0.5, 0);
            });
        std::vector<MeshPoint> rim;
        for (int side = 0; side < 4; side++)
            rim.push_back(corner(side, 0.32, 3.2));
        Mesh_addFan(&m, {cx, cy, 4.0, 0.5, 0.8}, rim, false);
    }
    Mesh_assignMaterial(&m, "GLASS");
    return m;
}

// The angle of the middle of panel k, and its half-width in radians: the
// pilasters take the gaps between.
static double Panel_angle(int k) { return TURN * k / PANELS; }
static constexpr double PANEL_HALF = M_PI / PANELS - PILASTER_HALF / RING;

// The mirrors: each panel a shallow arc facing the middle, the whole previous
// frame across it, upright and unreversed as seen from inside the ring. The
// coordinates keep a hair inside the texture so that no edge wraps.
static TdsMesh Greetings_mirrors()
{
    TdsMesh m;
    m.name = "MIRRORS";
    for (int k = 0; k < PANELS; k++)
        Mesh_addGrid(&m, 4, 1, false, [&](int c, int r) {
            double a = Panel_angle(k) + PANEL_HALF - 2 * PANEL_HALF * c / 4;
            return MeshPoint{RING * std::cos(a), RING * std::sin(a), r ? RING_TOP : RING_FLOOR, 0.002 + 0.996 * c / 4,
                             r ? 0.998 : 0.002};
        });
    Mesh_assignMaterial(&m, "COPPER");
    return m;
}

// Brass pilasters between the panels and a sill and lintel along them.
static TdsMesh Greetings_frames()
{
    TdsMesh m;
    m.name = "FRAMES";
    for (int k = 0; k < PANELS; k++) {
        double place = Panel_angle(k) + M_PI / PANELS, cx = (RING + 0.1) * std::cos(place),
               cy = (RING + 0.1) * std::sin(place);
        for (int side = 0; side < 4; side++)
            Mesh_addGrid(&m, 1, 1, false, [&](int c, int r) {
                double a = place + TURN * (side + c) / 4 + TURN / 8, reach = PILASTER_HALF * M_SQRT2;
                return MeshPoint{cx + reach * std::cos(a), cy + reach * std::sin(a), r ? RING_TOP + 0.6 : 0,
                                 0.3 * c + 0.3 * side, BRONZE_LOW + (BRONZE_HIGH - BRONZE_LOW) * r};
            });
    }
    // Sill and lintel: inward-facing bands of the full ring.
    for (std::pair<double, double> band : {std::pair{0.0, RING_FLOOR}, std::pair{RING_TOP, RING_TOP + 0.6}})
        Mesh_addGrid(&m, 2 * PANELS, 1, false, [&](int c, int r) {
            double a = -TURN * c / (2 * PANELS);
            return MeshPoint{(RING - 0.02) * std::cos(a), (RING - 0.02) * std::sin(a), r ? band.second : band.first,
                             3 * Mesh_fold(double(c) / (2 * PANELS)), BRONZE_LOW + 0.1 * r};
        });
    Mesh_assignMaterial(&m, "BRASS");
    return m;
}

// Landmarks before the mirrors, one at each quarter of the ring, so that
// every way the camera looks shows where in the hall it is: a brass ring
// standing like a gate, a cluster of tall glass crystals opposite it, and
// between them two brass suns on the wall. They stand just inside the
// mirrors, out of the camera's way.
static constexpr double LANDMARK_RING = 12.4;

static TdsMesh Greetings_gate()
{
    TdsMesh m;
    m.name = "GATE";
    const double radius = 3.6, middle = 5.0;
    Mesh_addTubeMapped(
        &m, 48, 8, 0.3,
        [&](int i) {
            double a = TURN * i / 48;
            return MeshPoint{LANDMARK_RING, radius * std::cos(a), middle + radius * std::sin(a), 0, 0};
        },
        [](double along, double, double, double nz, double *u, double *v) {
            *u = 1.5 * Mesh_fold(6 * along);
            *v = BRONZE_LOW + (BRONZE_HIGH - BRONZE_LOW) * (0.5 + 0.5 * nz);
        });
    Mesh_assignMaterial(&m, "BRASS");
    return m;
}

// Three leaning glass prisms of different heights, each with a pointed cap.
static TdsMesh Greetings_crystals()
{
    TdsMesh m;
    m.name = "CRYSTALS";
    struct Crystal {
        double offset, height, lean, half;  // along the wall, height, lean sideways, half-width at the foot
    };
    const Crystal crystals[3] = {{.offset = -1.6, .height = 6.5, .lean = -0.8, .half = 0.55},
                                 {.offset = 0.2, .height = 8.6, .lean = 0.2, .half = 0.7},
                                 {.offset = 1.8, .height = 5.2, .lean = 0.9, .half = 0.5}};
    for (const Crystal &k : crystals) {
        double cx = -LANDMARK_RING + 0.3, cy = k.offset;
        auto corner = [&](int side, double z) {
            double a = TURN * side / 6, shrink = 1 - 0.35 * z / k.height;
            return MeshPoint{cx + k.half * shrink * std::cos(a), cy + k.lean * z / k.height + k.half * shrink * std::sin(a), z,
                             side / 6.0, z / 4};
        };
        for (int side = 0; side < 6; side++)
            Mesh_addGrid(&m, 1, 1, false, [&](int c, int r) { return corner(side + c, r ? k.height : 0); });
        std::vector<MeshPoint> rim;
        for (int side = 0; side < 6; side++)
            rim.push_back(corner(side, k.height));
        Mesh_addFan(&m, {cx, cy + k.lean, k.height + 1.2, 0.5, 0.9}, rim, false);
    }
    Mesh_assignMaterial(&m, "GLASS");
    return m;
}

// Two brass suns on the wall, facing the middle: discs with a ring of rays.
static TdsMesh Greetings_suns()
{
    TdsMesh m;
    m.name = "SUNS";
    for (double place : {TURN / 4, 3 * TURN / 4}) {
        double cx = LANDMARK_RING * std::cos(place), cy = LANDMARK_RING * std::sin(place), z = 6.0;
        // Across the wall (from the middle's view, left to right) and up.
        double ax = -std::sin(place), ay = std::cos(place);
        auto at = [&](double across, double up, double u, double v) {
            return MeshPoint{cx - ax * across, cy - ay * across, z + up, u, v};
        };
        std::vector<MeshPoint> rim, rays;
        for (int k = 0; k < 24; k++) {
            double a = TURN * k / 24, r = k % 2 ? 1.5 : 2.6;  // rays between the disc's points
            rim.push_back(at(r * std::cos(a), r * std::sin(a), 0.5 + 0.2 * r * std::cos(a), 0.55 + 0.07 * r * std::sin(a)));
        }
        Mesh_addFan(&m, at(0, 0, 0.5, 0.55), rim, false);
    }
    Mesh_assignMaterial(&m, "BRASS");
    return m;
}

// The camera's path: once round, its distance from the middle dipping
// between the obelisks (which stand at the diagonals).
static void Greetings_eye(double p, float out[3])
{
    double a = -TURN / 4 + TURN * p + 0.12 * std::sin(TURN * 4 * p);
    double between = std::pow(std::max(0.0, std::cos(4 * a)), 2);
    double reach = 8.8 - 2.0 * between;
    out[0] = float(reach * std::cos(a));
    out[1] = float(reach * std::sin(a));
    out[2] = float(3.8 + 2.5 * std::sin(TURN * 6 * p));
}

TdsScene Scenes_buildGreetings()
{
    TdsScene s;
    s.frames = GREETINGS_FRAMES;
    const int F = GREETINGS_FRAMES;
    s.meshes = {Greetings_floor(), Greetings_roof(), Greetings_plinth(), Greetings_column(),
                Greetings_band("OUTER", 2.5, 0.4, 0.12), Greetings_band("INNER", 2.0, 0.35, 0.1),
                Greetings_orb(), Greetings_obelisks(), Greetings_mirrors(), Greetings_frames(),
                Greetings_gate(), Greetings_crystals(), Greetings_suns()};
    s.lights = {{"SUN", {0, -20, 14}, {1, 0.9f, 0.7f}}};

    TdsNode floor = Track_restingNode(0, "FLOOR"), plinth = Track_restingNode(1, "PLINTH");
    TdsNode mirrors = Track_restingNode(2, "MIRRORS"), frames = Track_restingNode(3, "FRAMES");
    TdsNode obelisks = Track_restingNode(4, "OBELISKS"), roof = Track_restingNode(11, "ROOF");
    // The column turns twice a loop against the camera.
    TdsNode column = Track_restingNode(5, "COLUMN");
    column.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) { return Track_turnAbout(0, 0, 1, -2 * TURN * p); });
    // The bands tumble about crossing axes at the gyroscope's height.
    TdsNode outer = Track_restingNode(6, "OUTER");
    outer.position = {{0, {0, 0, float(GYRO_HEIGHT)}}};
    outer.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(0, 0, 1, 3 * TURN * p), Track_turnAbout(1, 0, 0, 0.5 + 4 * TURN * p));
    });
    TdsNode inner = Track_restingNode(7, "INNER");
    inner.position = {{0, {0, 0, float(GYRO_HEIGHT)}}};
    inner.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(0, 0, 1, -2 * TURN * p), Track_turnAbout(0, 1, 0, 5 * TURN * p));
    });
    // The orb spins and bobs above the column.
    TdsNode orb = Track_restingNode(8, "ORB");
    orb.position = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) {
        out[0] = out[1] = 0;
        out[2] = float(ORB_HEIGHT + 0.35 * std::sin(TURN * 6 * p));
    });
    orb.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(1, 0, 0, 0.3), Track_turnAbout(0, 0, 1, 4 * TURN * p));
    });

    // The camera glides once round inside the ring, a little faster past
    // the landmarks, ducking in towards the monument between the obelisks
    // and out again as it passes them, rising and sinking six times; it
    // looks at the monument's middle, swaying to either side of it, so the
    // mirrors and the landmark across the hall stand behind it.
    TdsNode camera;
    camera.type = TDS_NODE_CAMERA;
    camera.id = 9;
    camera.name = "Camera01";
    camera.position = Track_sampleVector(F, KEY_STEP, Greetings_eye);
    camera.roll = Track_sampleValue(F, KEY_STEP, [](double p) { return 6 * std::sin(TURN * 3 * p); });
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = 10;
    target.name = "Camera01";
    target.position = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) {
        out[0] = float(1.6 * std::cos(TURN * 5 * p));
        out[1] = float(1.6 * std::sin(TURN * 5 * p));
        out[2] = float(4.4 + 0.8 * std::sin(TURN * 4 * p));
    });
    // Where the keyframer starts it; the lens gives a field of view of 80
    // degrees across and about 55 up the screen.
    float eye[3], look[3] = {1.6f, 0, 4.4f};
    Greetings_eye(0, eye);
    s.cameras = {{"Camera01", {eye[0], eye[1], eye[2]}, {look[0], look[1], look[2]}, 0, 30}};
    TdsNode gate = Track_restingNode(12, "GATE"), crystals = Track_restingNode(13, "CRYSTALS");
    TdsNode suns = Track_restingNode(14, "SUNS");
    s.nodes = {floor, roof, plinth, mirrors, frames, obelisks, column, outer, inner, orb, camera, target, gate, crystals, suns};
    return s;
}

bool Scenes_writeGreetings(const std::string &dir)
{
    return Content_writeFile(dir + "/greet.3ds", TdsWriter_build(Scenes_buildGreetings()));
}
