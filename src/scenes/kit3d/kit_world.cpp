// The world and its parts: creation, loading, materials, objects, camera,
// compilation and teardown.
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/palc.h"
#include "scenes/kit3d/rast.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void Kit_fatal(const char *message)
{
    // Exits with status 1, so the declared noreturn holds.
    std::fprintf(stderr, "3D kit: %s\n", message);
    std::exit(1);
}

// Trig_init returns at once after its first run, so repeated scene loads rebuild nothing.
void Kit_startUp() { Trig_init(); }

void Kit_shutDown() {}

KitWorld *Kit_createWorld()
{
    KitWorld *w = new KitWorld;
    w->camera = nullptr;
    w->reservedColours = 0;
    std::memset(w->palette, 0, sizeof w->palette);
    w->ambient[0] = w->ambient[1] = w->ambient[2] = 0;
    // Mode 0 makes Kit_compileMaterials fail until Kit_setRenderMode(world, 1) is called.
    w->renderMode = 0;
    w->raster = nullptr;
    return w;
}

KitCamera *Kit_createCamera(const char *name)
{
    KitCamera *c = new KitCamera;
    // A null name becomes an empty one.
    c->name = name ? name : "";
    c->aspect = 1.0f;
    c->fov = 48.0f;  // a 50 mm lens
    // Aims from the origin at (0, 1, 0) with zero roll.
    Kf_aimCamera(c, {0, 0, 0}, {0, 1, 0}, 0);
    return c;
}

void Kit_destroyCamera(KitCamera *camera) { delete camera; }

static bool Kit_readFile(const char *path, std::vector<uint8_t> *bytes, std::string *error)
{
    // A null path is reported the same way as a file that cannot be opened.
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        if (error)
            *error = "cannot open the file";
        return false;
    }
    // The file is appended to bytes in blocks of up to 64 KiB until fread returns 0.
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes->insert(bytes->end(), block, block + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok && error)
        *error = "cannot read the file";
    return ok;
}

int Kit_loadMeshesFromMemory(KitWorld *world, const uint8_t *data, size_t size, std::string *error)
{
    return Tds_readMeshes(world, data, size, error);
}

int Kit_loadMeshes(KitWorld *world, const char *path, std::string *error)
{
    std::vector<uint8_t> bytes;
    if (!Kit_readFile(path, &bytes, error))
        return 1;
    // The whole file is held in memory and parsed exactly as Kit_loadMeshesFromMemory parses a
    // buffer.
    return Tds_readMeshes(world, bytes.data(), bytes.size(), error);
}

int Kit_loadKeyframerFromMemory(KitKeyframer *root, KitWorld *world, const uint8_t *data,
                                size_t size, std::string *error)
{
    return Tds_readKeyframer(root, world, data, size, error);
}

int Kit_loadKeyframer(KitKeyframer *root, KitWorld *world, const char *path, std::string *error)
{
    std::vector<uint8_t> bytes;
    if (!Kit_readFile(path, &bytes, error))
        return 1;
    return Tds_readKeyframer(root, world, bytes.data(), bytes.size(), error);
}

void Kit_setCameraAspect(KitCamera *camera, float aspect) { camera->aspect = aspect; }

void Kit_setCameraPosition(KitCamera *camera, float x, float y, float z)
{
    KitVec p = {x, y, z};
    // The axes are left alone, so the target stays one step along the current forward axis from
    // the new position.
    camera->target = Vec_add(p, camera->forward);
    camera->position = p;
}

// Turns v about world axis 0 (x), 1 (y) or any other value (z), counter-clockwise seen from the
// positive end of that axis. Example: (0, 1, 0) turned 90 degrees about z gives c = 0 and s = 1,
// so the result is (-1, 0, 0).
static KitVec Kit_rotate(KitVec v, int axis, float degrees)
{
    float c = Trig_cos(degrees * 3.141592654f / 180.0f), s = Trig_sin(degrees * 3.141592654f / 180.0f);
    if (axis == 0)
        return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    if (axis == 1)
        return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

void Kit_setCameraAngles(KitCamera *camera, float x, float y, float z)
{
    // Each rest axis is turned about X, then Y, then Z. Example: z = 90 takes forward from (0, 1,
    // 0) to (-1, 0, 0), so the camera looks along -X.
    KitVec axes[3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};  // right, up, forward at rest
    for (KitVec &a : axes)
        a = Kit_rotate(Kit_rotate(Kit_rotate(a, 0, x), 1, y), 2, z);
    camera->right = axes[0];
    camera->up = axes[1];
    camera->forward = axes[2];
    camera->target = Vec_add(camera->position, axes[2]);
    // The angles replace any keyframed roll.
    camera->roll = 0;
}

void Kit_setAmbientLight(KitWorld *world, float r, float g, float b)
{
    world->ambient[0] = r;
    world->ambient[1] = g;
    world->ambient[2] = b;
}

KitMaterial *Kit_createMaterial(const char *name, unsigned flags, unsigned textureType, int levels)
{
    // Value-initialised, so pixels and palette start null and all colours start at zero; levels is
    // ignored.
    KitMaterial *m = new KitMaterial{};
    m->name = name ? name : "";
    m->flags = flags;
    m->textureType = textureType;
    return m;
}

void Kit_setMaterialColours(KitMaterial *material, const float ambient[3], const float diffuse[3],
                            const float specular[3], float exponent)
{
    for (int i = 0; i < 3; i++) {
        material->ambient[i] = ambient[i];
        material->diffuse[i] = diffuse[i];
        material->specular[i] = specular[i];
    }
    material->exponent = exponent;
}

int Kit_setTexture(KitMaterial *material, int width, int height, uint8_t *pixels, uint8_t *palette)
{
    // On failure the caller keeps both buffers. On success any previous buffers are freed first.
    if (width != 256 || height != 256 || !pixels || !palette)
        return 1;
    std::free(material->pixels);
    std::free(material->palette);
    material->pixels = pixels;
    material->palette = palette;
    return 0;
}

int Kit_makeBumpMap(KitMaterial *material, const uint8_t *heights, size_t size, int width,
                    int height, float scale)
{
    // scale is ignored; only the first 65536 bytes are copied.
    if (width != 256 || height != 256 || !heights || size < 65536)
        return 1;
    material->bump.assign(heights, heights + 65536);
    return 0;
}

const char *Kit_materialName(const KitMaterial *material) { return material->name.c_str(); }

KitObject *Kit_newObject(const std::string &name)
{
    KitObject *o = new KitObject;
    o->name = name;
    o->origin = {0, 0, 0};
    o->mesh = new KitMesh;
    o->mesh->meshMatrix = Mat_identity();
    o->mesh->transform = Mat_identity();
    o->mesh->driven = false;
    // Starts hidden, with identity matrices and no vertices, faces or texture coordinates.
    o->mesh->hidden = true;
    o->mesh->keyframerHidden = false;
    return o;
}

KitObject *Kit_createMarker(float halfX, float halfY, float halfZ)
{
    // The half sizes are ignored: every marker is the same empty hidden object.
    return Kit_newObject("marker");
}

void Kit_addMaterial(KitWorld *world, KitMaterial *material)
{
    // Inserting at the front means Kit_compileMeshes, which keeps the first name match, picks the
    // material added most recently.
    world->materials.insert(world->materials.begin(), material);
}

void Kit_addObject(KitWorld *world, KitObject *object)
{
    world->objects.insert(world->objects.begin(), object);
}

int Kit_setRenderMode(KitWorld *world, int mode)
{
    if (mode != 1)
        return 1;
    world->renderMode = mode;
    return 0;
}

// Resolves each face's group name to a world material. Group -1 or a name with no match gives
// null, and the renderer skips such faces. Always returns 0.
int Kit_compileMeshes(KitWorld *world)
{
    for (KitObject *o : world->objects) {
        KitMesh *m = o->mesh;
        std::vector<KitMaterial *> groups(m->groupNames.size(), nullptr);
        for (size_t g = 0; g < groups.size(); g++)
            for (KitMaterial *mat : world->materials)
                if (!groups[g] && mat->name == m->groupNames[g])
                    groups[g] = mat;
        // The list is rebuilt to match the face count, because the renderer skips a mesh whose two
        // counts differ.
        m->faceMaterials.assign(m->faces.size(), nullptr);
        for (size_t f = 0; f < m->faces.size(); f++)
            if (m->faces[f].group >= 0)
                m->faceMaterials[f] = groups[m->faces[f].group];
    }
    return 0;
}

int Kit_compileMaterials(KitWorld *world)
{
    // Only mode 1 is accepted, and reservedColours must lie in 0..255.
    if (world->renderMode != 1 || world->reservedColours < 0 || world->reservedColours > 255)
        return 1;
    Palc_compileWorld(world);
    return 0;
}

void Kit_scaleObjects(KitWorld *world, float sx, float sy, float sz)
{
    for (KitObject *o : world->objects) {
        for (KitVec &v : o->vertices)
            v = {v.x * sx, v.y * sy, v.z * sz};
        // meshMatrix and a driven object's transform are not scaled here.
        o->origin = {o->origin.x * sx, o->origin.y * sy, o->origin.z * sz};
    }
}

void Kit_destroyWorld(KitWorld *world)
{
    // A null world is accepted.
    if (!world)
        return;
    Kit_releaseRenderBuffers(world);
    for (KitObject *o : world->objects) {
        delete o->mesh;
        delete o;
    }
    for (KitMaterial *m : world->materials) {
        // Texture buffers are released with free because Kit_setTexture takes malloc'd buffers.
        std::free(m->pixels);
        std::free(m->palette);
        delete m;
    }
    delete world;
}

Mat34 Kit_objectTransform(const KitObject *object)
{
    const KitMesh *m = object->mesh;
    if (m->driven)
        return m->transform;
    // The translation column is replaced by origin, so a scaled origin moves the object. Example:
    // origin (1, 0, 0) scaled by 2 in x places the object frame's zero at (2, 0, 0).
    Mat34 t = m->meshMatrix;
    t.m[0][3] = object->origin.x;
    t.m[1][3] = object->origin.y;
    t.m[2][3] = object->origin.z;
    return t;
}

KitVec Kit_worldVertex(const KitObject *object, size_t index)
{
    // An index past the end is treated as the object-frame zero, which yields the transform's
    // translation.
    KitVec v = index < object->vertices.size() ? object->vertices[index] : KitVec{0, 0, 0};
    return Mat_apply(Kit_objectTransform(object), v);
}

bool Kit_objectHidden(const KitObject *object)
{
    return object->mesh->hidden || object->mesh->keyframerHidden;
}

std::vector<std::string> Kit_faceMaterialNames(const KitObject *object)
{
    std::vector<std::string> names;
    for (const KitFace &f : object->mesh->faces)
        names.push_back(f.group >= 0 ? object->mesh->groupNames[f.group] : std::string());
    return names;
}

size_t Kit_faceCount(const KitObject *object) { return object->mesh->faces.size(); }
