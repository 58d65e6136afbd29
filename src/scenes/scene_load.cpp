// See scene.h. The load runs behind the loading picture: the scene file is
// taken out of the archive for the kit to read, the materials are made, the
// world compiled, and only then does the loader wait for its music cue and
// swap the picture for the 320 x 200 mode with the world's palette.
#include "scene.h"
#include "material.h"
#include "archive/archive.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/video.h"
#include "music/timing.h"
#include "sys/dosfile.h"
#include "sys/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

KitWorld *sceneWorld;
KitKeyframer *sceneKeyframer;
KitCamera *sceneCamera;
KitObject *sceneDummyCamera;
uint8_t *sceneFrameBuffer;
uint16_t *resampleTable;

constexpr int SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200;

const SceneLoad openingLoad = {
    .entry = "start.3ds", .writePath = "C:\\start.3ds", .readPath = "C:\\start.3ds", .clearScreen = false,
    .picture = Pic_showPlaque, .resample = RESAMPLE_NONE, .frameBuffer = false,
    .setupMaterials = OpeningScene_setupMaterials, .viewportFirst = false, .handOver = HAND_OVER_CUE,
    .cuePosition = 1, .cueRow = -1, .fadeSteps = 64, .objectScale = 0};
const SceneLoad greetingsLoad = {
    .entry = "greet.3ds", .writePath = "C:\\greet.3ds", .readPath = "C:\\greet.3ds", .clearScreen = true,
    .picture = Pic_showBoi2, .resample = RESAMPLE_EARLY, .frameBuffer = false,
    .setupMaterials = GreetingsScene_setupMaterials, .viewportFirst = true, .handOver = HAND_OVER_CUE,
    .cuePosition = 10, .cueRow = 106, .fadeSteps = 32, .objectScale = 0};
// Written as "4SCREENS" and read as "4screens": one file, since DOS names ignore case.
const SceneLoad fourScreensLoad = {
    .entry = "4screens.3ds", .writePath = "C:\\4SCREENS.3ds", .readPath = "C:\\4screens.3ds",
    .clearScreen = true, .picture = Pic_showFourScreens, .resample = RESAMPLE_NONE, .frameBuffer = false,
    .setupMaterials = FourScreensScene_setupMaterials, .viewportFirst = false, .handOver = HAND_OVER_CUE,
    .cuePosition = 24, .cueRow = 74, .fadeSteps = 32, .objectScale = 0};
const SceneLoad tunnelObjectLoad = {
    .entry = "tunnelo.3ds", .writePath = "C:\\tunnelo.3ds", .readPath = "C:\\tunnelo.3ds",
    .clearScreen = false, .picture = nullptr, .resample = RESAMPLE_NONE, .frameBuffer = true,
    .setupMaterials = TunnelObjectScene_setupMaterials, .viewportFirst = false, .handOver = HAND_OVER_NONE,
    .cuePosition = 0, .cueRow = -1, .fadeSteps = 0, .objectScale = 0};
const SceneLoad chickenLoad = {
    .entry = "chicke82.3ds", .writePath = "C:\\chicke82.3ds", .readPath = "C:\\chicke82.3ds",
    .clearScreen = false, .picture = Pic_showBigPizza, .resample = RESAMPLE_WITH_OBJECTS, .frameBuffer = false,
    .setupMaterials = ChickenScene_setupMaterials, .viewportFirst = false, .handOver = HAND_OVER_CUE,
    .cuePosition = 11, .cueRow = -1, .fadeSteps = 64, .objectScale = 1.15f};
const SceneLoad wordLoad = {
    .entry = "word.3ds", .writePath = "C:\\word.3ds", .readPath = "C:\\word.3ds", .clearScreen = false,
    .picture = Pic_showChapel, .resample = RESAMPLE_NONE, .frameBuffer = true,
    .setupMaterials = WordScene_setupMaterials, .viewportFirst = false, .handOver = HAND_OVER_FADE_FIRST,
    .cuePosition = 2, .cueRow = -1, .fadeSteps = 128, .objectScale = 0};
const SceneLoad closingLoad = {
    .entry = "theend.3ds", .writePath = "C:\\theend.3ds", .readPath = "C:\\theend.3ds", .clearScreen = false,
    .picture = nullptr, .resample = RESAMPLE_NONE, .frameBuffer = false,
    .setupMaterials = ClosingScene_setupMaterials, .viewportFirst = true, .handOver = HAND_OVER_SWITCH,
    .cuePosition = 0, .cueRow = -1, .fadeSteps = 0, .objectScale = 0};

void *Scene_allocate(size_t bytes)
{
    void *p = malloc(bytes);
    if (!p)
        Demo_fatal("Not enough memory for the scene.");
    return p;
}

void Scene_buildResampleTable()
{
    // 200 / 256 and 320 / 256: the 256 x 256 grid spans the whole image;
    // halves round up, so the last texel lands on pixel 63,999.
    for (int v = 0; v < 256; v++)
        for (int u = 0; u < 256; u++)
            resampleTable[v * 256 + u] = uint16_t(int(v * 0.78125 + 0.5) * SCREEN_WIDTH + int(u * 1.25 + 0.5));
}

static void BuildResampleTable()
{
    resampleTable = (uint16_t *)Scene_allocate(65536 * sizeof(uint16_t));
    Scene_buildResampleTable();
}

void Scene_uploadWorldPalette()
{
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, sceneWorld->palette[3 * i], sceneWorld->palette[3 * i + 1], sceneWorld->palette[3 * i + 2]);
}

static void SetViewport()
{
    if (Kit_setViewport(sceneWorld, 0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1, SCREEN_WIDTH) != 0)
        Demo_fatal("Not enough memory for S-Buffer.\n");
}

// The scene file through a file, as the kit reads files. A missing entry
// would leave no file to read; it is named here instead.
static void ReadSceneFile(const SceneLoad &row)
{
    if (!Archive_find(row.entry)) {
        static char message[64];
        snprintf(message, sizeof message, "Scene %s is not in the data file.", row.entry);
        Demo_fatal(message);
    }
    Archive_extract(row.entry, row.writePath, archiveData);
    std::string path = Dos_hostPath(row.readPath);
    if (Kit_loadMeshes(sceneWorld, path.c_str(), nullptr) != 0)
        Demo_fatal("Unable to load mesh file.");
    if (Kit_loadKeyframer(sceneKeyframer, sceneWorld, path.c_str(), nullptr) != 0)
        Demo_fatal("Error reading animation file.");
    Dos_remove(row.readPath);
}

// The camera starts at the mean origin of every object, the marker and the
// keyframer's placeholders included; camera nodes take over from the first frame.
static void PlaceCamera()
{
    float sum[3] = {0, 0, 0};
    for (const KitObject *o : sceneWorld->objects) {
        sum[0] += o->origin.x;
        sum[1] += o->origin.y;
        sum[2] += o->origin.z;
    }
    float scale = 1.0f / float(sceneWorld->objects.size());
    Kit_setCameraPosition(sceneCamera, sum[0] * scale, sum[1] * scale, sum[2] * scale);
    Kit_setCameraAngles(sceneCamera, 0, 0, 0);
}

// The loading picture's fade-out, timed on the picture screen's timer.
static void FadeOutPicture(float steps)
{
    frameCount = 0;
    do
        Pal_fadeOutStep(frameCount);
    while (frameCount < steps);
}

static void HandOver(const SceneLoad &row)
{
    switch (row.handOver) {
    case HAND_OVER_CUE:
        // A cue the music has passed ends its wait at once; the row is
        // tested on its own, whatever the position has become.
        Music_waitPosition(row.cuePosition);
        if (row.cueRow >= 0)
            Music_waitRow(uint32_t(row.cueRow));
        Pal_fadeOutBegin(row.fadeSteps);
        FadeOutPicture(row.fadeSteps);
        Video_setVgaMode();
        Scene_uploadWorldPalette();
        break;
    case HAND_OVER_FADE_FIRST:
        Pal_fadeOutBegin(row.fadeSteps);
        Music_waitPosition(row.cuePosition);
        FadeOutPicture(row.fadeSteps);
        Video_setVgaMode();
        break;
    case HAND_OVER_SWITCH:
        Video_setVgaMode();
        Scene_uploadWorldPalette();
        break;
    case HAND_OVER_NONE:
        break;
    }
}

void Scene_load(const SceneLoad &row, const SceneLoadHooks &hooks)
{
    Pal_saveAndBlack();
    if (row.clearScreen)
        memset(vgaScreen, 0, SCENE_PIXELS);
    Kit_startUp();
    if (row.picture)
        row.picture();
    if (row.resample == RESAMPLE_EARLY)
        BuildResampleTable();

    sceneWorld = Kit_createWorld();
    if (!sceneWorld)
        Demo_fatal("Not enough memory for World.");
    sceneKeyframer = Kit_createKeyframer();
    if (!sceneKeyframer)
        Demo_fatal("Not enough memory to create root node for animation.\n");
    sceneCamera = Kit_createCamera("CAMERA");
    if (!sceneCamera)
        Demo_fatal("Not enough memory to create camera.\n");
    if (hooks.withCamera)
        hooks.withCamera();
    sceneWorld->camera = sceneCamera;

    ReadSceneFile(row);
    if (hooks.withObjects)
        hooks.withObjects();
    if (row.frameBuffer)
        sceneFrameBuffer = (uint8_t *)Scene_allocate(SCENE_PIXELS);
    if (row.resample == RESAMPLE_WITH_OBJECTS)
        BuildResampleTable();

    // The integer quotient 320 / 200: an aspect of 1.0, not 1.6.
    Kit_setCameraAspect(sceneCamera, float(SCREEN_WIDTH / SCREEN_HEIGHT));
    sceneWorld->reservedColours = 0;
    row.setupMaterials();
    if (Kit_setRenderMode(sceneWorld, 1) != 0)
        Demo_fatal("Unable to set render mode.");
    if (Kit_compileMeshes(sceneWorld) != 0)
        Demo_fatal("Error during meshes compilation.");
    if (Kit_compileMaterials(sceneWorld) != 0)
        Demo_fatal("Error during materials compilation.\n");

    sceneDummyCamera = Kit_createMarker(0.1f, 0.1f, 0.1f);
    if (!sceneDummyCamera)
        Demo_fatal("Not enough memory for dummy cam.\n");
    Kit_addObject(sceneWorld, sceneDummyCamera);
    PlaceCamera();

    if (row.viewportFirst)
        SetViewport();
    if (hooks.beforeHandOver)
        hooks.beforeHandOver();
    HandOver(row);
    if (hooks.afterHandOver)
        hooks.afterHandOver();
    if (row.objectScale != 0)
        Kit_scaleObjects(sceneWorld, row.objectScale, row.objectScale, row.objectScale);
    if (!row.viewportFirst)
        SetViewport();
}

void Scene_releaseKit()
{
    // The world takes its objects, the marker, its materials and their
    // textures with it: every texel pointer of the scene dies here.
    if (sceneWorld)
        Kit_releaseRenderBuffers(sceneWorld);
    Kit_destroyWorld(sceneWorld);
    Kit_destroyKeyframer(sceneKeyframer);
    Kit_destroyCamera(sceneCamera);
    Kit_shutDown();
    Material_freeRefused();
    // Cleared so that a second teardown, or one without a load, frees nothing twice.
    sceneWorld = nullptr;
    sceneKeyframer = nullptr;
    sceneCamera = nullptr;
    sceneDummyCamera = nullptr;
    dynamicTexture = nullptr;
    memset(materialPixels, 0, sizeof materialPixels);
}

void Scene_teardown()
{
    free(sceneFrameBuffer);
    sceneFrameBuffer = nullptr;
    Scene_releaseKit();
}
