// The scene dump behind the 3ds-dump tool.
#include "scenes/kit3d/kit3d_dump.h"

#include "scenes/kit3d/kit3d.h"

#include <algorithm>

// Reads the file twice, once for meshes and once for the keyframer, then prints every object and
// material; with atTime it also prints every world vertex and the camera at t. Both the success
// and failure paths free everything before returning 0, or 1 after the reason has gone to stderr.
int Kit_dumpScene(const char *path, bool atTime, float t, FILE *out)
{
    Kit_startUp();
    KitWorld *world = Kit_createWorld();
    KitKeyframer *root = Kit_createKeyframer();
    KitCamera *camera = Kit_createCamera("CAMERA");
    // The camera is attached before the keyframer loads so that its camera and target nodes have a
    // camera to drive.
    world->camera = camera;
    std::string error;
    int status = 0;
    // The keyframer is read only if the meshes loaded, so error holds the reason from whichever
    // step failed.
    if (Kit_loadMeshes(world, path, &error) != 0 || Kit_loadKeyframer(root, world, path, &error) != 0) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        status = 1;
    } else {
        std::vector<std::string> materials;
        for (const KitObject *o : world->objects) {
            std::fprintf(out, "object %s %zu %zu\n", o->name.c_str(), o->vertices.size(), Kit_faceCount(o));
            // Names are deduplicated by a linear search, which keeps them in first-use order;
            // empty names, from faces without a group, are skipped.
            for (const std::string &m : Kit_faceMaterialNames(o))
                if (!m.empty() && std::find(materials.begin(), materials.end(), m) == materials.end())
                    materials.push_back(m);
        }
        for (const std::string &m : materials)
            std::fprintf(out, "material %s\n", m.c_str());
        if (atTime) {
            Kit_setKeyframerTime(root, t);
            // Must follow the time change: Kit_worldVertex and the camera fields read what the
            // hierarchy update placed.
            Kit_updateHierarchy(root);
            for (const KitObject *o : world->objects)
                for (size_t i = 0; i < o->vertices.size(); i++) {
                    KitVec v = Kit_worldVertex(o, i);
                    std::fprintf(out, "v %s %zu %.4f %.4f %.4f\n", o->name.c_str(), i, v.x, v.y, v.z);
                }
            std::fprintf(out, "camera %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", camera->position.x,
                         camera->position.y, camera->position.z, camera->target.x, camera->target.y,
                         camera->target.z, camera->roll, camera->fov);
        }
    }
    // The camera is destroyed on its own because Kit_destroyWorld frees objects and materials but
    // not the camera.
    Kit_destroyWorld(world);
    Kit_destroyKeyframer(root);
    Kit_destroyCamera(camera);
    return status;
}
