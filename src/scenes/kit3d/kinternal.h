// The kit's own structures behind the handles of kit3d.h.
#pragma once
#include "scenes/kit3d/kmath.h"

#include <string>
#include <vector>

struct KitFace {
    uint16_t a, b, c;  // vertex indices, counter-clockwise seen from the front
    int16_t group;     // index into KitMesh::groupNames, -1 for no material
};

struct KitMesh {
    std::vector<KitFace> faces;
    std::vector<std::string> groupNames;  // material names the faces use
    std::vector<float> uvs;        // per vertex: column, row in texels (v = 0 is the bottom row)
    Mat34 meshMatrix;              // object frame -> world, as stored in the file
    Mat34 transform;               // object frame -> world now
    bool driven;                   // a keyframer node sets transform
    bool hidden;                   // marker, placeholder or hidden by a hide track
    bool keyframerHidden;          // the hide track's state for the current time
    std::vector<KitMaterial *> faceMaterials;  // per face after Kit_compileMeshes, null: not drawn
};

struct KitMaterial {
    std::string name;
    unsigned flags;         // KIT_MAPPING and friends, kept
    unsigned textureType;   // KIT_TEXTURE_PALETIZED8 and friends, kept
    float ambient[3], diffuse[3], specular[3];  // 0..1, kept
    float exponent;         // specular exponent, kept
    uint8_t *pixels;        // 256 x 256 indices, owned (malloc), or null
    uint8_t *palette;       // 768 values 0-63 until compiled, owned (malloc), or null
    std::vector<uint8_t> bump;  // 256 x 256 heights, kept
};

// One animation key as the file gives it.
struct KfKey {
    float frame;        // animation frames
    float tension, continuity, bias;  // -1..1
    float easeTo, easeFrom;           // 0..1
    float value[4];     // position/scale xyz, fov or roll in [0], rotation angle (radians) + axis
};

// A TCB track of 1 or 3 values with tangents computed at load.
struct KfSpline {
    int dims;                         // 1 or 3
    std::vector<KfKey> keys;
    std::vector<float> in, out;       // 4 per key: incoming and outgoing tangents
};

// Relative angle-axis keys accumulated to absolute rotations.
struct KfRotation {
    std::vector<KfKey> keys;
    std::vector<Quat> q;              // absolute rotation at each key
    std::vector<Quat> a, b;           // squad controls: incoming, outgoing
    std::vector<uint8_t> spin;        // 1: segment into this key turns more than half a turn
};

enum KfNodeType { KF_OBJECT, KF_CAMERA, KF_TARGET, KF_OTHER };

struct KfNode {
    KfNodeType type;
    int id;                 // node id from the file (or its position)
    int fileOrder;          // position in the file
    int parentId;           // -1 for none
    int parent;             // index into KitKeyframer::nodes, before this node, or -1
    std::string name, instance;
    KitVec pivot;
    KfSpline position, scale, fov, roll;
    KfRotation rotation;
    std::vector<float> hideFrames;    // each key toggles visibility
    KitObject *object;      // driven object, or null
    Mat34 matrix;           // node(t), parents included
};

struct KitKeyframer {
    std::vector<KfNode> nodes;  // parents before their children
    KitWorld *world;            // whose camera the camera nodes drive
    float length;               // animation length in frames, 0: never wrapped
    float time;                 // current time in frames, already reduced
    int cameraNode, targetNode; // indices into nodes or -1
};

struct KitRaster;

[[noreturn]] void Kit_fatal(const char *message);

// Reader of 3DS files (tds_*.cpp).
int Tds_readMeshes(KitWorld *world, const uint8_t *data, size_t size, std::string *error);
int Tds_readKeyframer(KitKeyframer *root, KitWorld *world, const uint8_t *data, size_t size,
                      std::string *error);

// Keyframer (kf_*.cpp).
void Kf_setupSpline(KfSpline *spline);
void Kf_evalSpline(const KfSpline &spline, float t, float *out);  // out unchanged without keys
void Kf_setupRotation(KfRotation *rotation);
Quat Kf_evalRotation(const KfRotation &rotation, float t);
float Kf_ease(float u, float easeFrom, float easeTo);
bool Kf_hiddenAt(const std::vector<float> &frames, float t);
void Kf_update(KitKeyframer *root);
void Kf_aimCamera(KitCamera *camera, KitVec position, KitVec target, float roll);

KitObject *Kit_newObject(const std::string &name);  // empty hidden mesh at origin
// Object frame -> world now: the keyframer's placement, or the mesh matrix
// moved to the object's (possibly scaled) origin.
Mat34 Kit_objectTransform(const KitObject *object);
Mat34 Kit_viewMatrix(const KitCamera *camera);  // world -> camera space (x right, y up, z forward)
