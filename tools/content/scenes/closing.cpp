// The closing scene: a domed rotunda ringed by a barrel-vaulted ambulatory,
// the two joined by an arcade, all in one ashlar texture. The camera walks
// round the ambulatory under its transverse ribs, glancing now ahead down the
// curve, now through the arches into the rotunda.
//
// Nothing is shaded, so shape shows only through the way the courses run:
// walls in level courses, the vault's courses along the ambulatory, the ribs
// in voussoirs, the rotunda paved in rings. Every surface that closes the
// space shares its edges point for point with its neighbours (one set of
// angles round the ring), so no gap ever lets the uncleared screen through.
#include "content/scenes/closing.h"
#include "content/scenes/meshes.h"
#include "content/scenes/tracks.h"

#include <cmath>
#include <iterator>

static constexpr double TURN = 2 * M_PI;
static constexpr int KEY_STEP = 30;  // frames between keys: a second

// One texture repeat is three blocks by four courses: a block 0.8 by 0.6.
// JOINT puts a bed joint at every whole course; along the joint itself the
// texture is dark mortar, which stands in for shade.
static constexpr double REPEAT = 2.4, JOINT = 0.131, MORTAR = 0.881;

// Plan: bays round the ring, facets in each; every ring of points uses
// these angles, so edges that meet have the very same points.
static constexpr int BAYS = 16, BAY_STEPS = 4, STEPS = BAYS * BAY_STEPS;
static constexpr double R_ROTUNDA = 8.4, R_ARCADE = 9.6, R_OUTER = 14.4;  // arcade inner and outer faces, outer wall
static constexpr double R_MIDDLE = (R_ARCADE + R_OUTER) / 2, VAULT_RADIUS = (R_OUTER - R_ARCADE) / 2;
static constexpr double Z_SPRING = 4.8;  // the vault springs from the walls' tops
static constexpr double Z_ARCH = 3.0, ARCH_RISE = 1.3, ARCH_HALF = 0.33;  // arches: springing, rise, half opening in bays
static constexpr double Z_DRUM = 9;      // the rotunda's dome starts here
static constexpr int VAULT_STEPS = 6, DOME_STEPS = 4;
static constexpr double RIB_HALF = 0.35, RIB_DEPTH = 0.4;

// Whole repeats round a circle, so the texture meets itself where it closes.
static double Closing_laps(double radius) { return std::round(TURN * radius / REPEAT); }

// The point at facet position step (0 .. STEPS, STEPS being 0 again) on a
// circle, its texture running round laps times a circle.
static MeshPoint Closing_ring(double step, double radius, double z, double laps, double v)
{
    double a = TURN * (step >= STEPS ? step - STEPS : step) / STEPS;
    return {radius * std::cos(a), radius * std::sin(a), z, laps * step / STEPS, v};
}

static double Closing_wallV(double z) { return z / REPEAT + JOINT; }

// The vault's cross-section, from the outer wall's top over to the arcade's:
// exact ends so the vault meets both walls point for point.
static void Closing_vaultSection(int j, double *radius, double *z, double *angle)
{
    *angle = M_PI * j / VAULT_STEPS;
    *radius = j == 0 ? R_OUTER : j == VAULT_STEPS ? R_ARCADE : R_MIDDLE + VAULT_RADIUS * std::cos(*angle);
    *z = j == 0 || j == VAULT_STEPS ? Z_SPRING : Z_SPRING + VAULT_RADIUS * std::sin(*angle);
}

static TdsMesh Closing_floor()
{
    TdsMesh m;
    m.name = "FLOOR";
    // The rotunda: a square-set middle stone, then rings four courses wide,
    // each with its own count of stones; then the strip under the arcade and
    // the ambulatory, paved along its length.
    const double rings[] = {1.2, 3.6, 6.0, R_ROTUNDA, R_ARCADE, R_OUTER};
    std::vector<MeshPoint> rim;
    for (int k = 0; k < STEPS; k++) {
        MeshPoint p = Closing_ring(k, rings[0], 0, 0, 0);
        rim.push_back({p.x, p.y, 0, p.x / REPEAT, p.y / REPEAT});
    }
    Mesh_addFan(&m, {0, 0, 0, 0, 0}, rim, false);
    for (int i = 0; i + 1 < int(std::size(rings)); i++) {
        double inner = rings[i], outer = rings[i + 1], laps = Closing_laps((inner + outer) / 2);
        Mesh_addGrid(&m, STEPS, 1, true, [&](int c, int r) {
            double radius = r ? outer : inner;
            return Closing_ring(c, radius, 0, laps, (radius - inner) / REPEAT + JOINT);
        });
    }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

static TdsMesh Closing_ambulatory()
{
    TdsMesh m;
    m.name = "AMBULATORY";
    Mesh_addGrid(&m, STEPS, 1, true, [](int c, int r) {
        double z = r ? Z_SPRING : 0;
        return Closing_ring(c, R_OUTER, z, Closing_laps(R_OUTER), Closing_wallV(z));
    });
    // The vault's courses carry on from the outer wall's.
    Mesh_addGrid(&m, STEPS, VAULT_STEPS, true, [](int c, int j) {
        double radius, z, angle;
        Closing_vaultSection(j, &radius, &z, &angle);
        return Closing_ring(c, radius, z, Closing_laps(R_MIDDLE), Closing_wallV(Z_SPRING) + VAULT_RADIUS * angle / REPEAT);
    });
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A place on a bay's face: along, the fraction of the bay; z, the height.
struct BayPoint {
    double along, z;
};

// Each bay's face of the arcade is a strip from the opening's edge out to
// the bay's edge, point i of one matched to point i of the other: up a
// jamb, round the arch, down the other jamb; and up the bay's left edge,
// along its top at the ring's facets, down its right edge.
static constexpr int BAY_POINTS = 11;
static_assert(BAY_STEPS == 4, "the bay's top edge has a point at every facet of the ring");
static constexpr double Z_MIDDLE = (Z_ARCH + Z_SPRING) / 2;
static constexpr BayPoint BAY_EDGE[BAY_POINTS] = {
    {0, 0}, {0, Z_ARCH}, {0, Z_MIDDLE}, {0, Z_SPRING}, {0.25, Z_SPRING}, {0.5, Z_SPRING},
    {0.75, Z_SPRING}, {1, Z_SPRING}, {1, Z_MIDDLE}, {1, Z_ARCH}, {1, 0}};

static void Closing_bayOpening(BayPoint opening[BAY_POINTS])
{
    const double left = 0.5 - ARCH_HALF, right = 0.5 + ARCH_HALF;
    opening[0] = {left, 0};
    for (int i = 0; i <= 8; i++) {
        double a = M_PI * (8 - i) / 8;
        opening[i + 1] = {i == 0 ? left : i == 8 ? right : 0.5 + ARCH_HALF * std::cos(a),
                          i == 0 || i == 8 ? Z_ARCH : Z_ARCH + ARCH_RISE * std::sin(a)};
    }
    opening[10] = {right, 0};
}

static MeshPoint Closing_bayPoint(int bay, BayPoint p, double radius)
{
    return Closing_ring(bay * BAY_STEPS + p.along * BAY_STEPS, radius, p.z, Closing_laps(radius), Closing_wallV(p.z));
}

static TdsMesh Closing_arcade()
{
    TdsMesh m;
    m.name = "ARCADE";
    BayPoint opening[BAY_POINTS];
    Closing_bayOpening(opening);
    // Distance round the opening at the outer face: the soffit's courses.
    double around[BAY_POINTS] = {0};
    const double bay = TURN * R_ARCADE / BAYS;
    for (int i = 1; i < BAY_POINTS; i++)
        around[i] = around[i - 1] + std::hypot(bay * (opening[i].along - opening[i - 1].along), opening[i].z - opening[i - 1].z);
    for (int b = 0; b < BAYS; b++) {
        // Outer face toward the ambulatory, inner face toward the rotunda.
        for (double radius : {R_ARCADE, R_ROTUNDA})
            Mesh_addGrid(&m, BAY_POINTS - 1, 1, radius == R_ROTUNDA, [&](int c, int r) {
                return Closing_bayPoint(b, r ? BAY_EDGE[c] : opening[c], radius);
            });
        // The opening's soffit and jambs, through the wall's thickness.
        Mesh_addGrid(&m, BAY_POINTS - 1, 1, false, [&](int c, int r) {
            MeshPoint p = Closing_bayPoint(b, opening[c], r ? R_ARCADE : R_ROTUNDA);
            p.u = r * (R_ARCADE - R_ROTUNDA) / REPEAT;
            p.v = around[c] / REPEAT;
            return p;
        });
    }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A transverse rib at every pier: up the pier, over the vault, down the outer
// wall, standing out from them; its sides start inside the masonry so no
// seam shows where they meet it. The sides run along a mortar joint, dark as
// if in shade, so the ribs stand out down the curve; the soffit is laid in
// voussoirs.
static TdsMesh Closing_ribs()
{
    TdsMesh m;
    m.name = "RIBS";
    const int points = VAULT_STEPS + 3;
    struct Section {
        double radius, z, outR, outZ, length;  // place, the way into the ambulatory, distance along
    } path[points];
    path[0] = {R_ARCADE, 0, 1, 0, 0};
    for (int j = VAULT_STEPS; j >= 0; j--) {
        double radius, z, angle;
        Closing_vaultSection(j, &radius, &z, &angle);
        path[VAULT_STEPS + 1 - j] = {radius, z, -std::cos(angle), -std::sin(angle), 0};
    }
    path[points - 1] = {R_OUTER, 0, -1, 0, 0};
    for (int i = 1; i < points; i++)
        path[i].length = path[i - 1].length + std::hypot(path[i].radius - path[i - 1].radius, path[i].z - path[i - 1].z);
    for (int b = 0; b < BAYS; b++) {
        double a = TURN * b / BAYS, cx = std::cos(a), cy = std::sin(a);
        // side across the rib (-1 .. 1), depth out of the masonry.
        auto at = [&](int i, double side, double depth, double u, double v) {
            const Section &s = path[i];
            double radius = s.radius + depth * s.outR, along = side * RIB_HALF;
            return MeshPoint{radius * cx - along * cy, radius * cy + along * cx, s.z + depth * s.outZ, u, v};
        };
        for (int side : {1, -1})
            Mesh_addGrid(&m, points - 1, 1, side < 0, [&](int i, int r) {
                double depth = r ? RIB_DEPTH : -0.05;
                return at(i, side, depth, path[i].length / REPEAT, MORTAR + 0.002 * r);
            });
        Mesh_addGrid(&m, points - 1, 1, true, [&](int i, int r) {
            double side = r ? 1 : -1;
            return at(i, side, RIB_DEPTH, side * RIB_HALF / REPEAT, path[i].length / REPEAT);
        });
    }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

static TdsMesh Closing_rotunda()
{
    TdsMesh m;
    m.name = "ROTUNDA";
    const double laps = Closing_laps(R_ROTUNDA);
    Mesh_addGrid(&m, STEPS, 1, true, [&](int c, int r) {
        double z = r ? Z_DRUM : Z_SPRING;
        return Closing_ring(c, R_ROTUNDA, z, laps, Closing_wallV(z));
    });
    // The dome's courses close in toward a square-set crown stone.
    auto dome = [&](int c, int j) {
        double angle = M_PI / 2 * j / DOME_STEPS;
        double radius = j == 0 ? R_ROTUNDA : R_ROTUNDA * std::cos(angle);
        return Closing_ring(c, radius, Z_DRUM + R_ROTUNDA * std::sin(angle), laps,
                            Closing_wallV(Z_DRUM) + R_ROTUNDA * angle / REPEAT);
    };
    Mesh_addGrid(&m, STEPS, DOME_STEPS - 1, true, dome);
    std::vector<MeshPoint> rim;
    for (int k = 0; k < STEPS; k++) {
        MeshPoint p = dome(k, DOME_STEPS - 1);
        rim.push_back({p.x, p.y, p.z, p.x / REPEAT, p.y / REPEAT});
    }
    Mesh_addFan(&m, {0, 0, Z_DRUM + R_ROTUNDA, 0, 0}, rim, true);
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// A fluted pillar on the rotunda's axis, up into the dome's crown: seen
// through the arches against the far wall it shifts as the camera walks. Its
// flutes are mortar-dark, its fillets laid in courses.
static TdsMesh Closing_pillar()
{
    TdsMesh m;
    m.name = "PILLAR";
    const int facets = 32;
    const double radius = 0.9, top = Z_DRUM + R_ROTUNDA + 0.5;
    for (int k = 0; k < facets; k++)
        Mesh_addGrid(&m, 1, 1, false, [&](int c, int r) {
            double a = TURN * (k + c) / facets, z = r ? top : 0;
            double u = k % 2 ? z / REPEAT : 0.1 * c, v = k % 2 ? MORTAR + 0.002 * c : Closing_wallV(z);
            return MeshPoint{radius * std::cos(a), radius * std::sin(a), z, u, v};
        });
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// The walk: once round a loop along the ambulatory, a little outside its
// middle to keep clear of the piers, easing and hurrying slightly between
// the bays and swaying a little across and in height.
static double Closing_walk(double p) { return TURN * p + 0.02 * std::sin(TURN * 8 * p); }

static void Closing_eye(double p, float out[3])
{
    double a = Closing_walk(p), radius = R_MIDDLE + 0.2 + 0.3 * std::sin(TURN * 3 * p);
    out[0] = float(radius * std::cos(a));
    out[1] = float(radius * std::sin(a));
    out[2] = float(1.8 + 0.25 * std::sin(TURN * 5 * p));
}

// The gaze: ahead down the curve, turning four times a loop through the
// arches into the rotunda, and slowly up to the vault and down.
static void Closing_gaze(double p, float out[3])
{
    double aside = 0.5 - 0.5 * std::cos(TURN * 4 * p);
    double a = Closing_walk(p) + 0.42 - 0.15 * aside, radius = R_MIDDLE + 0.3 - 4.5 * aside;
    out[0] = float(radius * std::cos(a));
    out[1] = float(radius * std::sin(a));
    out[2] = float(2.3 + 1.0 * std::sin(TURN * 3 * p + 1));
}

TdsScene Scenes_buildClosing()
{
    TdsScene s;
    s.frames = CLOSING_FRAMES;
    const int F = CLOSING_FRAMES;
    s.meshes = {Closing_floor(), Closing_ambulatory(), Closing_arcade(), Closing_ribs(), Closing_rotunda(),
                Closing_pillar()};
    for (size_t i = 0; i < s.meshes.size(); i++)
        s.nodes.push_back(Track_restingNode(int(i), s.meshes[i].name));

    TdsNode camera;
    camera.type = TDS_NODE_CAMERA;
    camera.id = int(s.meshes.size());
    camera.name = "Camera01";
    camera.position = Track_sampleVector(F, KEY_STEP, Closing_eye);
    camera.roll = Track_sampleValue(F, KEY_STEP, [](double p) { return 1.5 * std::sin(TURN * 2 * p); });
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = camera.id + 1;
    target.name = "Camera01";
    target.position = Track_sampleVector(F, KEY_STEP, Closing_gaze);
    float eye[3], gaze[3];
    Closing_eye(0, eye);
    Closing_gaze(0, gaze);
    s.cameras = {{"Camera01", {eye[0], eye[1], eye[2]}, {gaze[0], gaze[1], gaze[2]}, 0, 32}};
    s.nodes.push_back(camera);
    s.nodes.push_back(target);
    return s;
}
