// The chicken scene: "BRASS" ripples in time with the animation, "COPPER"
// shows the frame just shown, and over a stretch of the first hold one object
// is morphed vertex by vertex into the shape of another, after which a third
// object takes the morphed shape over.
#include "chicken.h"
#include "scenes.h"
#include "scene.h"
#include "effects/fx.h"
#include "sys/fatal.h"
#include "material.h"

#include <cstdlib>
#include <cstring>

// The morph's objects in the world's list, counted from the front as the
// scene file leaves it; the marker the load adds later pushes them back one.
constexpr size_t MORPH_SOURCE = 7, MORPH_TARGET = 8, MORPH_HEIR = 9;
constexpr float MORPH_STEPS = 140;
constexpr int COPPER = 2;  // the mirror's row in the material table

enum { CHICKEN_FADE_IN, CHICKEN_MORPH_HOLD, CHICKEN_HOLD, CHICKEN_FADE_OUT };

MorphVertex *morphTable;
KitObject *morphSource, *morphTarget, *morphHeir;
static uint8_t *warpSource;    // BRASS as the playback found it
static int32_t morphAmount;    // m of the last morph frame

// The file must give the morph three objects with vertices that line up;
// anything else would read or write past an object's vertices.
void ChickenScene_prepareMorph()
{
    if (sceneWorld->objects.size() <= MORPH_HEIR)
        Demo_fatal("chicke82.3ds: too few objects for the morph.");
    morphSource = sceneWorld->objects[MORPH_SOURCE];
    morphTarget = sceneWorld->objects[MORPH_TARGET];
    morphHeir = sceneWorld->objects[MORPH_HEIR];
    size_t n = morphTarget->vertices.size();
    if (morphHeir->vertices.size() != n || morphSource->vertices.size() < n)
        Demo_fatal("chicke82.3ds: the morph's objects do not have matching vertex counts.");
    morphTable = (MorphVertex *)Scene_allocate(n * sizeof(MorphVertex));
    const float step = 1.0f / MORPH_STEPS;
    for (size_t i = 0; i < n; i++) {
        KitVec b = morphTarget->vertices[i], s = morphSource->vertices[i];
        morphTable[i] = {b.x, b.y, b.z, (s.x - b.x) * step, (s.y - b.y) * step, (s.z - b.z) * step};
    }
}

// Loaded positions, not scaled: the target shows smaller than the rest from
// its first morph frame on.
void ChickenScene_morph(int32_t m)
{
    std::vector<KitVec> &v = morphTarget->vertices;
    const float f = float(m);
    for (size_t i = 0; i < v.size(); i++) {
        const MorphVertex &r = morphTable[i];
        v[i] = {r.x + f * r.dx, r.y + f * r.dy, r.z + f * r.dz};
    }
}

void ChickenScene_passMorph()
{
    const std::vector<KitVec> &from = morphTarget->vertices;
    std::vector<KitVec> &to = morphHeir->vertices;
    for (size_t i = 0; i < to.size(); i++)
        to[i] = from[i];
}

void ChickenScene_load()
{
    Scene_load(chickenLoad, {nullptr, ChickenScene_prepareMorph, nullptr, nullptr});
}

// The ripple, and the morph step with the m of the morph frame before. The
// ripple is a warp of a fixed source by w alone: it is made once for each w.
static int warpedWith = -1;  // the w dynamicTexture holds, -1 for none

static void BeforeDraw(const PlaybackFrame &frame)
{
    int32_t t = int32_t(frame.time);
    uint8_t w = uint8_t((8 * t) % 256);
    if (w != warpedWith) {
        Fx_textureWarp(dynamicTexture, warpSource, w, w);
        warpedWith = w;
    }
    if (frame.phase == CHICKEN_MORPH_HOLD && t > 350 && t < 491) {
        ChickenScene_morph(morphAmount);
        morphAmount = t - 350;
    }
}

// The frame shown, then shrunk onto "COPPER" for the next one.
static void PresentAndMirror(const PlaybackFrame &frame)
{
    Scene_present(frame.buffer);
    // The table and the frame in locals: a byte store may alias anything,
    // globals included, which would be read again for every texel.
    uint8_t *copper = materialPixels[COPPER];
    const uint16_t *table = resampleTable;
    const uint8_t *shown = frame.buffer;
    for (int i = 0; i < TEXTURE_PIXELS; i++)
        copper[i] = shown[table[i]];
}

static void PhaseEnded(int phase)
{
    if (phase == CHICKEN_MORPH_HOLD)
        ChickenScene_passMorph();
}

void ChickenScene_play()
{
    warpSource = (uint8_t *)Scene_allocate(TEXTURE_PIXELS);
    memcpy(warpSource, dynamicTexture, TEXTURE_PIXELS);
    Fx_buildWarpTables();
    warpedWith = -1;
    morphAmount = 0;
    Scene_play(chickenPlayback, {BeforeDraw, PresentAndMirror, PhaseEnded}, 0, 0);
    free(warpSource);
    warpSource = nullptr;
}

void ChickenScene_teardown()
{
    free(sceneFrameBuffer);
    sceneFrameBuffer = nullptr;
    free(resampleTable);
    resampleTable = nullptr;
    free(morphTable);
    morphTable = nullptr;
    morphSource = morphTarget = morphHeir = nullptr;
    Scene_releaseKit();
}
