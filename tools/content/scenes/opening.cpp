// The opening scene. Every face wears "APE", whose texture the demo turns and
// zooms every frame; without shading, shape shows through the way the
// texture runs over the surfaces, so each shape gets its own scale and
// direction of texture. The hall around everything means no pixel is ever
// left uncovered, and the columns between hall and knot give depth as the
// camera circles.
#include "content/scenes/scenes.h"
#include "content/scenes/meshes.h"
#include "content/scenes/tracks.h"

#include <cmath>

static constexpr int KEY_STEP = 15;  // frames between keys: half a second
static constexpr double TURN = 2 * M_PI;

// Hall: a star-shaped room of alternating deep and shallow wall panels.
static constexpr int HALL_PANELS = 32;
static constexpr double HALL_FLOOR = -6, HALL_CEILING = 12;
static constexpr double HALL_OUTER = 26, HALL_INNER = 22;
// Columns: twisted square shafts standing in a ring.
static constexpr int COLUMNS = 8;
static constexpr double COLUMN_RING = 17.5, COLUMN_HALF_WIDTH = 0.7;

static double Hall_radius(int panel) { return panel % 2 ? HALL_INNER : HALL_OUTER; }

// A fixed scatter of texture offsets: neighbouring faces show unrelated parts
// of the texture, so every fold between them shows.
static double Opening_offset(int k) { return 0.618034 * k - std::floor(0.618034 * k); }

static TdsMesh Opening_hall()
{
    TdsMesh m;
    m.name = "HALL";
    // Walls face inward, each panel a narrow strip of the texture drawn out
    // from floor to ceiling: the texture becomes rising streaks.
    for (int c = 0; c < HALL_PANELS; c++) {
        Mesh_addGrid(&m, 1, 1, true, [&](int side, int r) {
            int k = c + side;
            double a = TURN * k / HALL_PANELS, radius = Hall_radius(k % HALL_PANELS);
            double z = r ? HALL_CEILING : HALL_FLOOR;
            return MeshPoint{radius * std::cos(a), radius * std::sin(a), z, Opening_offset(c) + side * 0.2,
                             Opening_offset(c + 7) + r * 0.1};
        });
    }
    // Floor and ceiling: rays from the middle, the texture running round and
    // barely outward, meeting the walls' lower and upper edges.
    for (double z : {HALL_FLOOR, HALL_CEILING}) {
        Mesh_addGrid(&m, HALL_PANELS, 2, z < 0, [&](int c, int r) {
            double a = TURN * c / HALL_PANELS, radius = r == 0 ? 0 : r == 1 ? 9 : Hall_radius(c % HALL_PANELS);
            return MeshPoint{radius * std::cos(a), radius * std::sin(a), z, 0.125 * c, 0.01 * radius};
        });
    }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

static TdsMesh Opening_columns()
{
    TdsMesh m;
    m.name = "COLUMNS";
    for (int k = 0; k < COLUMNS; k++) {
        double place = TURN * (k + 0.5) / COLUMNS;
        double cx = COLUMN_RING * std::cos(place), cy = COLUMN_RING * std::sin(place);
        // Four sides turning a quarter turn from floor to ceiling, each side
        // its own part of the texture, in bands across it: the columns read
        // against the upright streaks of the walls.
        for (int side = 0; side < 4; side++) {
            Mesh_addGrid(&m, 1, 8, false, [&](int c, int r) {
                double z = HALL_FLOOR + (HALL_CEILING - HALL_FLOOR) * r / 8;
                double a = place + TURN * (side + c) / 4 + TURN / 4 * r / 8;
                double reach = COLUMN_HALF_WIDTH * M_SQRT2;
                return MeshPoint{cx + reach * std::cos(a), cy + reach * std::sin(a), z,
                                 Opening_offset(k * 4 + side) + r * 0.15, c * 0.02};
            });
        }
    }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A (2, 3) torus knot: around the axis twice while through the hole three
// times, its texture in strands winding twice round the tube.
static TdsMesh Opening_knot()
{
    TdsMesh m;
    m.name = "KNOT";
    const int count = 96;
    Mesh_addTube(&m, count, 8, 0.42, 6, 0.06, 0.03, 2, [](int i) {
        double s = TURN * i / count, ring = 1.8 + 0.8 * std::cos(3 * s);
        return MeshPoint{ring * std::cos(2 * s), ring * std::sin(2 * s), 0.8 * std::sin(3 * s), 0, 0};
    });
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A flat band of the given radius, width and thickness, around the Z axis:
// outer face, upper rim, inner face, lower rim. The texture runs twice round
// it and hardly across, in grooves.
static TdsMesh Opening_band(const char *name, double radius, double width, double thickness)
{
    TdsMesh m;
    m.name = name;
    Mesh_addBand(&m, 48, radius, width, thickness, 4, 0.05, 0.015);
    Mesh_assignMaterial(&m, "APE");
    return m;
}

TdsScene Scenes_buildOpening()
{
    TdsScene s;
    s.frames = OPENING_FRAMES;
    const int F = OPENING_FRAMES;
    s.meshes = {Opening_hall(), Opening_columns(), Opening_band("OUTER", 4.3, 0.5, 0.14),
                Opening_band("INNER", 3.6, 0.45, 0.12), Opening_knot()};
    s.lights = {{"SUN", {0, -20, 10}, {1, 0.8f, 0.6f}}};

    TdsNode hall = Track_restingNode(0, "HALL");
    TdsNode columns = Track_restingNode(1, "COLUMNS");
    // The knot turns once a loop about its axis, nodding twice, and breathes
    // three times: wider as it flattens.
    TdsNode knot = Track_restingNode(2, "KNOT");
    knot.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(1, 0, 0, 0.35 * std::sin(TURN * 2 * p)),
                             Track_turnAbout(0, 0, 1, TURN * p));
    });
    knot.scale = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) {
        double breath = std::sin(TURN * 3 * p);
        out[0] = out[1] = float(1 + 0.07 * breath);
        out[2] = float(1 - 0.1 * breath);
    });
    // The rings tumble about crossing axes while the whole gyroscope yaws.
    TdsNode inner = Track_restingNode(3, "INNER");
    inner.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(0, 0, 1, TURN * p), Track_turnAbout(1, 0, 0, TURN * 2 * p));
    });
    TdsNode outer = Track_restingNode(4, "OUTER");
    outer.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(0, 0, 1, -TURN * p), Track_turnAbout(0, 1, 0, TURN * p + 0.6));
    });

    // The camera circles once a loop, rising and sinking twice, closing in
    // and drawing back three times; its target wanders round the knot.
    TdsNode camera;
    camera.type = TDS_NODE_CAMERA;
    camera.id = 5;
    camera.name = "Camera01";
    camera.position = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) {
        double a = -TURN / 4 + TURN * p, reach = 12 + 1.5 * std::sin(TURN * 3 * p);
        out[0] = float(reach * std::cos(a));
        out[1] = float(reach * std::sin(a));
        out[2] = float(1.5 + 2 * std::sin(TURN * 2 * p));
    });
    camera.roll = Track_sampleValue(F, KEY_STEP, [](double p) { return 7 * std::sin(TURN * p); });
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = 6;
    target.name = "Camera01";
    target.position = Track_sampleVector(F, KEY_STEP, [](double p, float out[3]) {
        out[0] = float(0.6 * std::cos(TURN * 3 * p));
        out[1] = float(0.6 * std::sin(TURN * 3 * p));
        out[2] = float(0.3 * std::sin(TURN * 2 * p));
    });
    // Where the keyframer starts it; the lens gives a field of view of 63 degrees.
    s.cameras = {{"Camera01", {0, -12, 1.5f}, {0.6f, 0, 0}, 0, 38}};
    s.nodes = {hall, columns, knot, inner, outer, camera, target};
    return s;
}
