// Writer of 3D Studio (3DS) files for the generated scenes: meshes with
// material groups and texture coordinates, mesh matrices, cameras, lights,
// and keyframer nodes with TCB tracks, relative rotations, hide toggles,
// hierarchy, pivots, camera and target nodes.
//
// Texture coordinates: u across, v up; texel column = u * 256 and texel row =
// (1 - v) * 256, both wrapping, so v = 1 is the top row of the texture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TdsFace {
    uint16_t a, b, c;  // point indices, counter-clockwise seen from the front
};

struct TdsMaterialGroup {
    std::string material;          // material name the demo creates
    std::vector<uint16_t> faces;   // indices into the mesh's faces
};

struct TdsMesh {
    std::string name;              // at most 10 characters in 3D Studio
    std::vector<float> points;     // x y z per point, world units, as placed in the scene
    std::vector<float> uvs;        // u v per point, or empty
    std::vector<TdsFace> faces;
    std::vector<TdsMaterialGroup> groups;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // X axis, Y axis, Z axis, origin
};

struct TdsCamera {
    std::string name;
    float position[3], target[3];
    float roll;  // degrees
    float lens;  // millimetres; field of view 2400 / lens degrees
};

struct TdsLight {
    std::string name;
    float position[3];
    float colour[3];  // 0..1
};

struct TdsKey {
    int frame;
    float value[4];  // position/scale: x y z; rotation: angle (radians, relative to the previous key), axis x y z; fov, roll: degrees
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
};

enum TdsNodeType { TDS_NODE_OBJECT, TDS_NODE_CAMERA, TDS_NODE_TARGET };

struct TdsNode {
    TdsNodeType type = TDS_NODE_OBJECT;
    int id = 0;                   // unique node id
    int parent = -1;              // parent's id, -1 for none
    std::string name;             // mesh (or camera) name; "$$$DUMMY" for a dummy
    std::string instance;         // instance name, or empty
    float pivot[3] = {0, 0, 0};
    std::vector<TdsKey> position, rotation, scale, fov, roll;
    std::vector<int> hide;        // frames at which visibility toggles
};

struct TdsScene {
    std::vector<TdsMesh> meshes;
    std::vector<TdsCamera> cameras;
    std::vector<TdsLight> lights;
    std::vector<TdsNode> nodes;   // written in this order
    int frames = 100;             // animation length
};

// The bytes of a 3DS file; materials named by the groups are listed too.
std::vector<uint8_t> TdsWriter_build(const TdsScene &scene);
