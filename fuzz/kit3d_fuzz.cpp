// The 3DS reader and the keyframer on arbitrary bytes: loads either fail
// cleanly or give a world whose hierarchy can be evaluated at any time.
#include "scenes/kit3d/kit3d.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Kit_startUp();
    KitWorld *world = Kit_createWorld();
    KitKeyframer *root = Kit_createKeyframer();
    KitCamera *camera = Kit_createCamera("CAMERA");
    world->camera = camera;
    Kit_loadMeshesFromMemory(world, data, size, nullptr);
    if (Kit_loadKeyframerFromMemory(root, world, data, size, nullptr) == 0) {
        for (float t : {-1.0f, 0.0f, 0.5f, 17.25f, 1000.0f, 1e9f}) {
            Kit_setKeyframerTime(root, t);
            Kit_updateHierarchy(root);
        }
        for (const KitObject *o : world->objects)
            for (size_t i = 0; i < o->vertices.size(); i++)
                Kit_worldVertex(o, i);
    }
    Kit_destroyWorld(world);
    Kit_destroyKeyframer(root);
    Kit_destroyCamera(camera);
    return 0;
}
