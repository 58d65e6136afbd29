/*
 * Builds shapes by appending them to a TdsMesh. Points go in as three floats each into points and
 * two into uvs, so a point's index is points.size() / 3 at the moment it is added, and faces store
 * those indices as uint16_t. Mesh_addGrid and Mesh_addFan are the primitives the other builders
 * use. Mesh_buildTube works out centres, tangents and carried normals for a closed curve, then
 * hands one grid to Mesh_addGrid; the two public tube builders differ only in how they pick
 * texture coordinates. Mesh_assignMaterial groups only the faces present when it is called.
 */
#include "content/scenes/meshes.h"

#include <cmath>

static uint16_t Mesh_addPoint(TdsMesh *mesh, const MeshPoint &p)
{
    // The new point's index is the number of xyz triples already stored; it is cast to uint16_t,
    // so it wraps past 65535 points.
    uint16_t index = uint16_t(mesh->points.size() / 3);
    mesh->points.insert(mesh->points.end(), {float(p.x), float(p.y), float(p.z)});
    mesh->uvs.insert(mesh->uvs.end(), {float(p.u), float(p.v)});
    return index;
}

static void Mesh_addFace(TdsMesh *mesh, uint16_t a, uint16_t b, uint16_t c, bool flipped)
{
    // Swapping the last two indices reverses the winding, so the face is seen from the other side.
    mesh->faces.push_back(flipped ? TdsFace{a, c, b} : TdsFace{a, b, c});
}

void Mesh_addGrid(TdsMesh *mesh, int columns, int rows, bool flipped,
                  const std::function<MeshPoint(int column, int row)> &at)
{
    // Indices of this grid start after any points already in the mesh, so several grids can share
    // one mesh.
    uint16_t first = uint16_t(mesh->points.size() / 3);
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++)
            Mesh_addPoint(mesh, at(c, r));
    // Points are stored row by row: with columns = 4, point (c = 1, r = 2) is first + 2 * 5 + 1 =
    // first + 11.
    auto index = [&](int c, int r) { return uint16_t(first + r * (columns + 1) + c); };
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            // Each cell is split along its diagonal from (c, r) to (c + 1, r + 1) into two
            // triangles wound the same way.
            Mesh_addFace(mesh, index(c, r), index(c + 1, r), index(c + 1, r + 1), flipped);
            Mesh_addFace(mesh, index(c, r), index(c + 1, r + 1), index(c, r + 1), flipped);
        }
}

void Mesh_addFan(TdsMesh *mesh, const MeshPoint &centre, const std::vector<MeshPoint> &rim, bool flipped)
{
    // The hub is added first, so the rim's points start at the next index.
    uint16_t hub = Mesh_addPoint(mesh, centre);
    uint16_t first = uint16_t(mesh->points.size() / 3);
    for (const MeshPoint &p : rim)
        Mesh_addPoint(mesh, p);
    uint16_t n = uint16_t(rim.size());
    // (i + 1) % n closes the rim, so the last face joins rim[n - 1] back to rim[0]. An empty rim
    // adds only the hub and no faces.
    for (uint16_t i = 0; i < n; i++)
        Mesh_addFace(mesh, hub, uint16_t(first + i), uint16_t(first + (i + 1) % n), flipped);
}

struct MeshVec {
    double x, y, z;
};

static MeshVec Vec3_sub(MeshVec a, MeshVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static double Vec3_dot(MeshVec a, MeshVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static MeshVec Vec3_cross(MeshVec a, MeshVec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static MeshVec Vec3_scale(MeshVec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
static MeshVec Vec3_add(MeshVec a, MeshVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Divides by the length, so a zero vector gives non-finite components.
static MeshVec Vec3_unit(MeshVec a) { return Vec3_scale(a, 1.0 / std::sqrt(Vec3_dot(a, a))); }

// a turned by angle about the unit axis.
static MeshVec Vec3_turn(MeshVec a, MeshVec axis, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    // Rodrigues' formula: a cos + (axis × a) sin + axis (axis · a)(1 − cos). It rotates correctly
    // only when axis has unit length.
    return Vec3_add(Vec3_add(Vec3_scale(a, c), Vec3_scale(Vec3_cross(axis, a), s)),
                    Vec3_scale(axis, Vec3_dot(axis, a) * (1 - c)));
}

// Triangle wave with period 1. For x = 0.25 it gives 1 − 2 · |0.25 − 0.5| = 0.5, for x = 0.5 it
// gives 1, and for x = 1.75 it gives 0.5 again; floor makes negative x work the same way.
double Mesh_fold(double x) { return 1 - 2 * std::fabs(x - std::floor(x) - 0.5); }

// The tube's points with their texture coordinates from map(along, side,
// outward normal), along running 0..1 round the curve and side 0..sides.
static void Mesh_buildTube(TdsMesh *mesh, int count, int sides, double radius,
                           const std::function<MeshPoint(int i)> &curve,
                           const std::function<void(double along, int side, MeshVec normal, double *u, double *v)> &map)
{
    // normal has one extra slot for the normal carried all the way round back to point 0, which is
    // used to measure the leftover turn.
    std::vector<MeshVec> centre(count), tangent(count), normal(count + 1);
    for (int i = 0; i < count; i++) {
        MeshPoint p = curve(i);
        centre[i] = {p.x, p.y, p.z};
    }
    // Central difference over the closed curve: the neighbours wrap, so point 0 uses points count
    // − 1 and 1.
    for (int i = 0; i < count; i++)
        tangent[i] = Vec3_unit(Vec3_sub(centre[(i + 1) % count], centre[(i + count - 1) % count]));
    // Any normal to start; each next one is the last with its tangent part removed.
    MeshVec side = std::fabs(tangent[0].z) < 0.9 ? MeshVec{0, 0, 1} : MeshVec{1, 0, 0};
    // (t × side) × t is side with its tangent part removed; side is picked so that it is never
    // nearly parallel to the tangent.
    normal[0] = Vec3_unit(Vec3_cross(Vec3_cross(tangent[0], side), tangent[0]));
    for (int i = 1; i <= count; i++) {
        MeshVec t = tangent[i % count], n = normal[i - 1];
        normal[i] = Vec3_unit(Vec3_sub(n, Vec3_scale(t, Vec3_dot(n, t))));
    }
    // The turn the transported normal is off by after one lap, spread out.
    MeshVec back = normal[count];
    // atan2 of the signed sine about tangent[0] and of the cosine gives the mismatch between the
    // first and returned normals in −π..π.
    double leftover = std::atan2(Vec3_dot(Vec3_cross(normal[0], back), tangent[0]), Vec3_dot(normal[0], back));
    for (int i = 0; i < count; i++)
        normal[i] = Vec3_turn(normal[i], tangent[i], -leftover * i / count);
    // Columns run round the tube and rows run along the curve. There are count + 1 rows, and r %
    // count makes the last row repeat row 0's positions with points of its own, so the seam can
    // take different texture coordinates.
    Mesh_addGrid(mesh, sides, count, false, [&](int j, int r) {
        int i = r % count;
        double a = 2 * M_PI * j / sides;
        MeshVec n = normal[i], b = Vec3_cross(tangent[i], n);
        // out is the unit direction at angle a in the plane of the normal and binormal; the point
        // lies radius along it.
        MeshVec out = Vec3_add(Vec3_scale(n, std::cos(a)), Vec3_scale(b, std::sin(a)));
        MeshVec p = Vec3_add(centre[i], Vec3_scale(out, radius));
        MeshPoint point{p.x, p.y, p.z, 0, 0};
        // along is 1 on the repeated last row, not 0, so the map sees the end of the loop there.
        map(double(r) / count, j, out, &point.u, &point.v);
        return point;
    });
}

void Mesh_addTube(TdsMesh *mesh, int count, int sides, double radius, int lengthFolds, double lengthSpan,
                  double aroundSpan, int twist, const std::function<MeshPoint(int i)> &curve)
{
    // At along = 1, u is fold(lengthFolds) = 0 = fold(0). v adds the whole number twist to j /
    // sides, which fold maps to the same value, so the ends of the tube meet in texture too.
    Mesh_buildTube(mesh, count, sides, radius, curve, [&](double along, int j, MeshVec, double *u, double *v) {
        *u = lengthSpan * Mesh_fold(lengthFolds * along);
        *v = aroundSpan * Mesh_fold(double(j) / sides + twist * along);
    });
}

void Mesh_addTubeMapped(TdsMesh *mesh, int count, int sides, double radius,
                        const std::function<MeshPoint(int i)> &curve,
                        const std::function<void(double along, double nx, double ny, double nz, double *u, double *v)> &map)
{
    // The side index is dropped; only along and the outward normal reach the caller's map.
    Mesh_buildTube(mesh, count, sides, radius, curve, [&](double along, int, MeshVec n, double *u, double *v) {
        map(along, n.x, n.y, n.z, u, v);
    });
}

void Mesh_assignMaterial(TdsMesh *mesh, const std::string &material)
{
    TdsMaterialGroup group{material, {}};
    for (size_t f = 0; f < mesh->faces.size(); f++)
        group.faces.push_back(uint16_t(f));
    // Replaces any earlier groups with one group listing every face index present now.
    mesh->groups = {group};
}

void Mesh_addBand(TdsMesh *mesh, int segments, double radius, double width, double thickness, int folds,
                  double span, double acrossStep)
{
    // The first corner is repeated at the end, so grid columns c and c + 1 exist for all four
    // faces.
    const double corner[5][2] = {{radius, -width / 2}, {radius, width / 2}, {radius - thickness, width / 2},
                                 {radius - thickness, -width / 2}, {radius, -width / 2}};
    // Four columns of faces, one per side. The segments + 1 rings close at angle 2π, where
    // fold(folds) = 0 matches ring 0's texture.
    Mesh_addGrid(mesh, 4, segments, true, [&](int c, int r) {
        double a = 2 * M_PI * r / segments;
        return MeshPoint{corner[c][0] * std::cos(a), corner[c][0] * std::sin(a), corner[c][1],
                         span * Mesh_fold(double(folds) * r / segments), acrossStep * c};
    });
}
