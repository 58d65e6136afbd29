// The 3D kit: reads 3D Studio scenes (meshes and keyframer), compiles them
// into a world of 8-bit palette-indexed textured meshes and draws that world
// into a 320 x 200 frame buffer from its camera.
//
// Calls return 0 for success where they return a status. Handles are plain
// pointers; the world owns its objects, materials and textures.
//
// World palette order, after Kit_compileMaterials (scenes write raw indices
// into textures afterwards, so this order is part of the contract). The
// compiled colours take the entries 0 .. 255 - reservedColours; the last
// reservedColours entries stay black for the caller.
//  1. Shared palette: when every palette index that some texel uses has the
//     same colour in every texture that uses it, and all used indices lie
//     below 256 - reservedColours, each index keeps its colour and every
//     texel keeps its value. Unused entries take the colour of the first
//     texture's palette (materials in world-list order, front first), so
//     textures drawn from one common palette give exactly that palette.
//  2. Otherwise, when the distinct used colours fit, the palette lists them
//     in first-use order: materials front first, each texture's used palette
//     indices ascending. Entries after them are black.
//  3. Otherwise a median-cut quantizer refined by a few k-means passes,
//     weighted by texel counts; entries sorted by brightness (r + g + b),
//     then red, green, blue, darkest first, except that the brightest
//     changes places with the one before it: the brightest is the last
//     entry but one and 255 is the second brightest. Pictures laid over the
//     scenes let the frame through at 255, and the scenes draw text in the
//     brightest entry, so the two must differ. Each colour maps to its
//     nearest entry.
// The same textures always give the same palette and the same texels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KitVec {
    float x, y, z;  // world units
};

struct KitMesh;       // faces, texture coordinates, placement: the kit's own
struct KitMaterial;   // name, colours, texture
struct KitKeyframer;  // keyframer root: nodes and animation length
struct KitRaster;     // viewport and depth buffer

struct KitObject {
    std::string name;
    KitVec origin;                 // the mesh's own origin in the world
    std::vector<KitVec> vertices;  // object frame: rewritable between frames, count fixed
    KitMesh *mesh;                 // the kit's own
};

struct KitCamera {
    std::string name;
    KitVec position;  // world units
    KitVec target;    // a point straight ahead (the target node's place when keyframed)
    KitVec right, up, forward;  // unit axes of the view; set by the angles or the keyframer
    float roll;       // degrees about the view axis (keyframer), positive turns the picture clockwise
    float aspect;     // vertical over horizontal scale; 1.0 for square pixels
    float fov;        // horizontal field of view, degrees (0, 180)
};

struct KitWorld {
    KitCamera *camera;                // the view drawn; set by the caller
    int reservedColours;              // 0-255 palette entries left to the caller, at the end
    uint8_t palette[768];             // world palette, r g b 0-63, valid after Kit_compileMaterials
    std::vector<KitObject *> objects;     // front first; owned
    std::vector<KitMaterial *> materials; // front first; owned
    std::vector<KitVec> lights;       // light positions (kept, unshaded drawing ignores them)
    float ambient[3];                 // 0..1 red, green, blue
    int renderMode;                   // 1: 8-bit indices
    KitRaster *raster;                // from Kit_setViewport
};

// Material flags and texture types, as the demo names them.
enum : unsigned {
    KIT_MAPPING = 0x0080,            // textured; without a shading flag texels are copied
    KIT_TEXTURE_PALETIZED8 = 0x01,   // one palette index per texel, 256-colour palette
};

void Kit_startUp();    // builds the kit's tables; every scene load calls it first
void Kit_shutDown();   // releases the display side; safe to call repeatedly

KitWorld *Kit_createWorld();
KitKeyframer *Kit_createKeyframer();
KitCamera *Kit_createCamera(const char *name);  // at the origin looking along +Y, +Z up, fov 48

// Meshes and lights of a 3DS file: each mesh joins the front of the object
// list in file order. 0, or 1 with a one-line reason in *error (may be null).
int Kit_loadMeshes(KitWorld *world, const char *path, std::string *error);
int Kit_loadMeshesFromMemory(KitWorld *world, const uint8_t *data, size_t size, std::string *error);
// The keyframer of a 3DS file: object nodes drive the object of their name (a
// node without one, or naming a mesh already driven, adds a hidden placeholder
// at the front of the list); camera and target nodes drive the world's camera.
int Kit_loadKeyframer(KitKeyframer *root, KitWorld *world, const char *path, std::string *error);
int Kit_loadKeyframerFromMemory(KitKeyframer *root, KitWorld *world, const uint8_t *data,
                                size_t size, std::string *error);

void Kit_setCameraAspect(KitCamera *camera, float aspect);
void Kit_setCameraPosition(KitCamera *camera, float x, float y, float z);
// Degrees, applied about the world X, then Y, then Z axis to the start view.
void Kit_setCameraAngles(KitCamera *camera, float x, float y, float z);

void Kit_setAmbientLight(KitWorld *world, float r, float g, float b);

// Name copied; flags are kept (only unshaded MAPPING is drawn); levels unused.
KitMaterial *Kit_createMaterial(const char *name, unsigned flags, unsigned textureType, int levels);
void Kit_setMaterialColours(KitMaterial *material, const float ambient[3], const float diffuse[3],
                            const float specular[3], float exponent);
// Takes both buffers (allocated with malloc) on success and frees them with
// the world; the pixels stay where they are, so the caller may rewrite them.
// Fails, taking nothing, unless 256 x 256 with both buffers given.
int Kit_setTexture(KitMaterial *material, int width, int height, uint8_t *pixels, uint8_t *palette);
// Copies a height map of size bytes; fails unless 256 x 256 fits in size.
int Kit_makeBumpMap(KitMaterial *material, const uint8_t *heights, size_t size, int width,
                    int height, float scale);
const char *Kit_materialName(const KitMaterial *material);

KitObject *Kit_createMarker(float halfX, float halfY, float halfZ);  // hidden, origin 0
void Kit_addMaterial(KitWorld *world, KitMaterial *material);  // joins the front
void Kit_addObject(KitWorld *world, KitObject *object);        // joins the front

int Kit_setRenderMode(KitWorld *world, int mode);  // only 1 is supported
int Kit_compileMeshes(KitWorld *world);     // faces take the world material of their name
int Kit_compileMaterials(KitWorld *world);  // the world palette; textures become world indices
// Inclusive pixel bounds within 320 x 200 and the buffer's bytes per row.
int Kit_setViewport(KitWorld *world, int x0, int x1, int y0, int y1, int pitch);
void Kit_scaleObjects(KitWorld *world, float sx, float sy, float sz);  // vertices and origins

// Frames of the animation; t is reduced by the animation length while not below it.
void Kit_setKeyframerTime(KitKeyframer *root, float t);
float Kit_keyframerTime(const KitKeyframer *root);  // the reduced time
float Kit_animationLength(const KitKeyframer *root);
void Kit_updateHierarchy(KitKeyframer *root);   // places objects and camera for the time set

void Kit_beginFrame(KitWorld *world);  // clears the depth buffer
void Kit_renderWorld(KitWorld *world, uint8_t *buffer);  // draws over the buffer
void Kit_endFrame(KitWorld *world);

void Kit_releaseRenderBuffers(KitWorld *world);
void Kit_destroyWorld(KitWorld *world);  // objects, materials, textures
void Kit_destroyKeyframer(KitKeyframer *root);
void Kit_destroyCamera(KitCamera *camera);

// A vertex of an object as the renderer places it for the current hierarchy.
KitVec Kit_worldVertex(const KitObject *object, size_t index);
bool Kit_objectHidden(const KitObject *object);
// Material names of the object's faces in face order (empty for none).
std::vector<std::string> Kit_faceMaterialNames(const KitObject *object);
size_t Kit_faceCount(const KitObject *object);
