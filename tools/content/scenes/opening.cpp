// The opening scene. Every face wears "APE", whose texture the demo turns and
// zooms every frame about one fixed texel, where the picture has a sun.
// Without shading, shape shows through where on the texture each surface
// lies: the knot and its rings sit close to the sun's texel and glow, lit by
// the way each face looks; the hall, the columns and the floor lie far from
// it, in the dark marble, each with its own scale and direction of texture.
// The hall around everything means no pixel is ever left uncovered, and the
// columns between hall and knot give depth as the camera circles.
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

// The texel of the turned texture that always shows the sun's centre (the
// demo turns the picture about it), and the corner of the texture farthest
// from it, where the scenery takes its marble.
static constexpr double SUN_TEXEL = 64, FAR_TEXEL = 150;
// Light painted on the knot and the rings comes from above and the front.
static constexpr double LIGHT[3] = {0.30, -0.45, 0.84};

static double Hall_radius(int panel) { return panel % 2 ? HALL_INNER : HALL_OUTER; }

// A fixed scatter of texture offsets: neighbouring faces show unrelated parts
// of the texture, so every fold between them shows.
static double Opening_offset(int k) { return 0.618034 * k - std::floor(0.618034 * k); }

// A point on texel (column, row) of the turned texture.
static MeshPoint Opening_texel(double x, double y, double z, double column, double row)
{
    return MeshPoint{x, y, z, column / 256, 1 - row / 256};
}

// Texture coordinates near the sun: a face that the light falls on full
// lies at the sun's texel, one turned from it out towards the sun's rim;
// round the sun the way `sweep` (turns) says, so the rays slide along.
static void Opening_sunlit(double nx, double ny, double nz, double nearest, double farthest, double sweep, double *u,
                           double *v)
{
    double lit = 0.5 + 0.5 * (nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]);
    double reach = nearest + (farthest - nearest) * (1 - lit);
    *u = (SUN_TEXEL + reach * std::cos(TURN * sweep)) / 256;
    *v = 1 - (SUN_TEXEL + reach * std::sin(TURN * sweep)) / 256;
}

static TdsMesh Opening_hall()
{
    TdsMesh m;
    m.name = "HALL";
    // Walls face inward, each panel a narrow strip of the texture drawn out
    // from floor to ceiling: the marble becomes rising streaks.
    for (int c = 0; c < HALL_PANELS; c++) {
        Mesh_addGrid(&m, 1, 1, true, [&](int side, int r) {
            int k = c + side;
            double a = TURN * k / HALL_PANELS, radius = Hall_radius(k % HALL_PANELS);
            double z = r ? HALL_CEILING : HALL_FLOOR;
            return Opening_texel(radius * std::cos(a), radius * std::sin(a), z,
                                 FAR_TEXEL + 40 * Opening_offset(c) + side * 50, FAR_TEXEL + 50 * Opening_offset(c + 7) + r * 25);
        });
    }
    // Floor and ceiling: rays from the middle, the texture running round and
    // outward in broad slabs, meeting the walls' lower and upper edges.
    for (double z : {HALL_FLOOR, HALL_CEILING}) {
        Mesh_addGrid(&m, HALL_PANELS, 2, z < 0, [&](int c, int r) {
            double a = TURN * c / HALL_PANELS, radius = r == 0 ? 0 : r == 1 ? 9 : Hall_radius(c % HALL_PANELS);
            return Opening_texel(radius * std::cos(a), radius * std::sin(a), z,
                                 FAR_TEXEL + 10 + 70 * Mesh_fold(c / 8.0), FAR_TEXEL + 10 + 3 * radius);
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
                return Opening_texel(cx + reach * std::cos(a), cy + reach * std::sin(a), z,
                                     FAR_TEXEL + 60 * Opening_offset(k * 4 + side) + r * 9, FAR_TEXEL + 20 + 40 * Opening_offset(k + side) + c * 4);
            });
        }
    }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A (2, 3) torus knot: around the axis twice while through the hole three
// times, glowing white-hot where it faces the light and amber where it turns
// away.
static TdsMesh Opening_knot()
{
    TdsMesh m;
    m.name = "KNOT";
    const int count = 96;
    Mesh_addTubeMapped(
        &m, count, 8, 0.42,
        [](int i) {
            double s = TURN * i / count, ring = 1.8 + 0.8 * std::cos(3 * s);
            return MeshPoint{ring * std::cos(2 * s), ring * std::sin(2 * s), 0.8 * std::sin(3 * s), 0, 0};
        },
        [](double along, double nx, double ny, double nz, double *u, double *v) {
            Opening_sunlit(nx, ny, nz, 0, 5.5, 6 * along, u, v);
        });
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A flat band of the given radius, width and thickness, around the Z axis:
// outer face, upper rim, inner face, lower rim, each lit as it faces, in the
// glow just outside the knot's.
static TdsMesh Opening_band(const char *name, double radius, double width, double thickness)
{
    TdsMesh m;
    m.name = name;
    const int segments = 48;
    const double corner[5][2] = {{radius, -width / 2}, {radius, width / 2}, {radius - thickness, width / 2},
                                 {radius - thickness, -width / 2}, {radius, -width / 2}};
    // Each face's outward direction in the band's own plane (radial, up).
    const double facing[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int f = 0; f < 4; f++)
        Mesh_addGrid(&m, 1, segments, true, [&](int c, int r) {
            double a = TURN * r / segments;
            const double *p = corner[f + c];
            double nx = facing[f][0] * std::cos(a), ny = facing[f][0] * std::sin(a), nz = facing[f][1];
            MeshPoint point{p[0] * std::cos(a), p[0] * std::sin(a), p[1], 0, 0};
            Opening_sunlit(nx, ny, nz, 5.5, 8, 2.0 * r / segments, &point.u, &point.v);
            return point;
        });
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
