// Procedural meshes for the generated scenes: each builder appends one shape
// to a TdsMesh. Texture coordinates are in texture repeats; the textures
// wrap, so a seam where they jump by whole repeats does not show.
#pragma once
#include "content/scenes/tds_writer.h"

#include <functional>

struct MeshPoint {
    double x, y, z;  // scene units, as placed in the scene
    double u, v;     // texture repeats
};

// A (columns + 1) x (rows + 1) sheet of points from at(column, row). Its faces
// are seen from the side the cross product of the column step and the row
// step points to, or from the other side when flipped.
void Mesh_addGrid(TdsMesh *mesh, int columns, int rows, bool flipped,
                  const std::function<MeshPoint(int column, int row)> &at);
// A fan from centre to the closed rim (its last point joins the first), seen
// from the side where centre, rim[i], rim[i + 1] turn counter-clockwise, or
// from the other side when flipped.
void Mesh_addFan(TdsMesh *mesh, const MeshPoint &centre, const std::vector<MeshPoint> &rim, bool flipped);
// A round tube of sides faces around a closed curve of count points from
// curve(i), seen from outside. Its cross-sections are carried along the curve
// without twisting (rotation-minimising frames, closed by spreading the
// leftover turn evenly). The texture runs out and back: lengthFolds times
// along the tube to lengthSpan, and once around it to aroundSpan, that fold
// winding twist times round the tube along its length; so the tube has no
// seam however little of the texture it shows.
void Mesh_addTube(TdsMesh *mesh, int count, int sides, double radius, int lengthFolds, double lengthSpan,
                  double aroundSpan, int twist, const std::function<MeshPoint(int i)> &curve);
// The same tube with texture coordinates of the caller's choosing, from where
// a point lies along the curve (0..1) and the unit normal its face looks
// along: light can be painted on by the way each face looks.
void Mesh_addTubeMapped(TdsMesh *mesh, int count, int sides, double radius,
                        const std::function<MeshPoint(int i)> &curve,
                        const std::function<void(double along, double nx, double ny, double nz, double *u, double *v)> &map);
// 0 at whole numbers rising evenly to 1 halfway between: out and back.
double Mesh_fold(double x);
// A flat band of segments pieces about the Z axis through the origin: outer
// face, upper rim, inner face, lower rim. The texture runs folds times out
// and back round it to span, and steps by acrossStep from face to face.
void Mesh_addBand(TdsMesh *mesh, int segments, double radius, double width, double thickness, int folds,
                  double span, double acrossStep);
// All faces so far into one group of the material.
void Mesh_assignMaterial(TdsMesh *mesh, const std::string &material);
