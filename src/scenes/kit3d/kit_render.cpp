// Drawing the world: every visible object's vertices go to camera space,
// then each face with a world material goes to the rasterizer.
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/rast.h"

#include <new>

// Scratch, grown at set-up and reused every frame: an object's vertices in
// camera space and projected.
static std::vector<RastVertex> cameraVertices;
static std::vector<RastPoint> screenVertices;

int Kit_setViewport(KitWorld *world, int x0, int x1, int y0, int y1, int pitch)
{
    if (x0 < 0 || x1 >= RAST_WIDTH || x0 > x1 || y0 < 0 || y1 >= RAST_HEIGHT || y0 > y1 ||
        pitch <= x1)
        return 1;
    if (!world->raster) {
        world->raster = new (std::nothrow) KitRaster;
        if (!world->raster)
            return 1;
        world->raster->depth.assign((size_t)RAST_WIDTH * RAST_HEIGHT, 0.0f);
    }
    KitRaster *r = world->raster;
    r->x0 = x0;
    r->x1 = x1;
    r->y0 = y0;
    r->y1 = y1;
    r->pitch = pitch;
    size_t most = 0;
    for (const KitObject *o : world->objects)
        most = std::max(most, o->vertices.size());
    if (cameraVertices.size() < most) {
        cameraVertices.resize(most);
        screenVertices.resize(most);
    }
    return 0;
}

void Kit_releaseRenderBuffers(KitWorld *world)
{
    delete world->raster;
    world->raster = nullptr;
}

void Kit_beginFrame(KitWorld *world)
{
    if (!world->raster)
        Kit_fatal("frame begun before the viewport was set");
    Rast_clearDepth(world->raster);
}

void Kit_endFrame(KitWorld *world) {}

Mat34 Kit_viewMatrix(const KitCamera *c)
{
    Mat34 v;
    const KitVec axes[3] = {c->right, c->up, c->forward};
    for (int r = 0; r < 3; r++) {
        v.m[r][0] = axes[r].x;
        v.m[r][1] = axes[r].y;
        v.m[r][2] = axes[r].z;
        v.m[r][3] = -Vec_dot(axes[r], c->position);
    }
    return v;
}

void Kit_renderWorld(KitWorld *world, uint8_t *buffer)
{
    KitRaster *r = world->raster;
    if (!r || !world->camera)
        Kit_fatal("world drawn without a viewport or a camera");
    const KitCamera *camera = world->camera;
    RastView view = Rast_view(r, camera->fov, camera->aspect);
    Mat34 toCamera = Kit_viewMatrix(camera);
    for (const KitObject *o : world->objects) {
        const KitMesh *m = o->mesh;
        size_t count = o->vertices.size();
        if (m->hidden || m->keyframerHidden || m->faces.empty() || m->faceMaterials.size() != m->faces.size())
            continue;
        if (count * 2 != m->uvs.size())
            continue;  // vertex count changed by the caller: faces would index past it
        if (cameraVertices.size() < count) {  // only when vertices were added after set-up
            cameraVertices.resize(count);
            screenVertices.resize(count);
        }
        Mat34 t = Mat_mul(toCamera, Kit_objectTransform(o));
        for (size_t i = 0; i < count; i++) {
            KitVec p = Mat_apply(t, o->vertices[i]);
            cameraVertices[i] = {p.x, p.y, p.z, m->uvs[i * 2], m->uvs[i * 2 + 1]};
        }
        if (Rast_projectAll(r, view, cameraVertices.data(), screenVertices.data(), count))
            continue;  // every vertex beyond one plane, or unusable: no face can show
        for (size_t f = 0; f < m->faces.size(); f++) {
            const KitMaterial *mat = m->faceMaterials[f];
            if (!mat)
                continue;
            const KitFace &face = m->faces[f];
            const RastVertex *corners[3] = {&cameraVertices[face.a], &cameraVertices[face.b], &cameraVertices[face.c]};
            const RastPoint *points[3] = {&screenVertices[face.a], &screenVertices[face.b], &screenVertices[face.c]};
            Rast_drawProjected(r, view, buffer, corners, points, mat->pixels, 0);
        }
    }
}
