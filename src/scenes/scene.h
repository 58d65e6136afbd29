// The one 3D scene that exists at a time: its kit handles and buffers, the
// load that every scene shares, its teardown, and the playback loop of
// fade-in, hold and fade-out phases. Scenes differ by table rows (below and
// in material.h) and by a few hooks for the work that is theirs alone.
#pragma once
#include "scenes/kit3d/kit3d.h"

#include <cstddef>
#include <cstdint>

constexpr int SCENE_PIXELS = 64000;  // 320 x 200 palette indices, 320 bytes per row

extern KitWorld *sceneWorld;          // objects, lights, materials, palette; null without a scene
extern KitKeyframer *sceneKeyframer;  // drives the world's objects and camera
extern KitCamera *sceneCamera;        // "CAMERA", the world's camera
extern KitObject *sceneDummyCamera;   // the hidden marker every load adds to the world
extern uint8_t *sceneFrameBuffer;     // SCENE_PIXELS, malloc'd; for the scenes that render into it
extern uint16_t *resampleTable;       // 65536 offsets into a 320 x 200 image, texel v * 256 + u

// How the loading picture hands the screen over to the scene.
enum SceneHandOver {
    HAND_OVER_CUE,         // wait for the cue, fade out, mode 13h, world palette
    HAND_OVER_FADE_FIRST,  // fade begun before the cue; mode 13h; the palette left to the passages
    HAND_OVER_SWITCH,      // no cue, no fade: mode 13h and the world palette at once
    HAND_OVER_NONE,        // the mode and palette are already the effect's around the scene
};

enum SceneResample {
    RESAMPLE_NONE,
    RESAMPLE_EARLY,         // built right after the picture screen
    RESAMPLE_WITH_OBJECTS,  // built once the scene file is read
};

// One scene's row of the common load.
struct SceneLoad {
    const char *entry;          // the 3DS entry of the archive
    const char *writePath;      // the file it is extracted to
    const char *readPath;       // the same file as the kit reads and deletes it
    bool clearScreen;           // vgaScreen cleared after the palette is blacked out
    void (*picture)();          // the loading picture screen, or nullptr
    SceneResample resample;
    bool frameBuffer;           // sceneFrameBuffer allocated (not cleared) once the file is read
    void (*setupMaterials)();   // the scene's material step
    bool viewportFirst;         // viewport set right after the camera placement, not last
    SceneHandOver handOver;
    uint32_t cuePosition;       // the music cue: musicPosition at least this ...
    int32_t cueRow;             // ... then musicRow at least this; -1 for none
    float fadeSteps;            // ticks of the loading picture's fade-out
    float objectScale;          // every object scaled by this after the hand-over; 0 for none
};

// The scene's own work at the points where the loads differ; any may be nullptr.
struct SceneLoadHooks {
    void (*withCamera)();       // the camera exists, the scene file is not read yet
    void (*withObjects)();      // the scene file is read (before the row's own buffers)
    void (*beforeHandOver)();   // the world is compiled and the camera placed
    void (*afterHandOver)();    // the scene's palette is on (before the object scale)
};

extern const SceneLoad openingLoad, greetingsLoad, fourScreensLoad, tunnelObjectLoad, chickenLoad,
    wordLoad, closingLoad;

// The common load; every failure ends the program with one line.
void Scene_load(const SceneLoad &row, const SceneLoadHooks &hooks);
void Scene_buildResampleTable();     // fills resampleTable, which the caller allocated
void Scene_uploadWorldPalette();     // sceneWorld's palette to the DAC
void Scene_releaseKit();             // the world, keyframer, camera and kit; safe without a scene
void Scene_teardown();               // sceneFrameBuffer, then Scene_releaseKit
void *Scene_allocate(size_t bytes);  // malloc that ends the program when memory runs out

// Keyframer time t, hierarchy, an optional clear, and the world drawn into
// buffer; again when buffer holds this very frame already, which is then
// only reported.
void Scene_drawFrame(float t, uint8_t *buffer, bool clear, bool again = false);
void Scene_present(const uint8_t *buffer);  // the whole frame onto vgaScreen
// The picture over the frame: its pixels of the transparent index let the frame through.
void Scene_presentOverlay(const uint8_t *buffer, const uint8_t *picture, uint8_t transparent);

// Playback. Every phase is a loop of frames; a waiting key ends each phase
// before it draws, so once a key comes the remaining phases only begin.
enum PhaseFade { PHASE_HOLD, PHASE_FADE_IN, PHASE_FADE_OUT, PHASE_WHITE_OUT };

// The value the phase's end test and fade step read after each frame.
enum PhaseRead {
    READ_FRESH_COUNT,  // frameCount read again once the frame is shown
    READ_FRESH_TIME,   // the animation time of that fresh read
    READ_FRAME_COUNT,  // frameCount as read at the frame's start
    READ_FRAME_TIME,   // the frame's animation time
    READ_MUSIC,        // musicPosition and musicRow as last polled
};

// What the read value counts from.
enum PhaseOrigin {
    ORIGIN_FIXED,        // originValue
    ORIGIN_START,        // the start time the playback was given
    ORIGIN_PHASE_BEGIN,  // frameCount as the phase begins
    ORIGIN_LAST_FRAME,   // the value of the last frame drawn before the phase, truncated
};

struct PlaybackPhase {
    PhaseFade fade;
    float steps = 0;            // n of the fade's begin operation
    PhaseRead read;
    PhaseOrigin origin;
    double originValue = 0;     // ORIGIN_FIXED
    double endAbove = 0;        // the phase ends once the counted value is above this
    double endPerSpan = 0;      // plus this many times (end - start) of the playback
    bool stepFirst = false;     // the fade step is written before the end test
    uint32_t musicPosition = 0; // READ_MUSIC: the phase ends after a frame with
    uint32_t musicRow = 0;      //   musicPosition and musicRow both above these
};

enum PlaybackBuffer {
    BUFFER_SCENE,      // sceneFrameBuffer as the load left it
    BUFFER_SCENE_NEW,  // sceneFrameBuffer allocated and cleared here, freed by the teardown
    BUFFER_OWN,        // allocated and cleared here, freed when the playback returns
};

struct PlaybackTiming {
    uint32_t rate;             // Timer_frameTick rate, thousandths of a hertz
    PlaybackBuffer buffer;
    bool clear;                // the buffer cleared before every frame
    bool tickFrames;           // a frame depends on its tick and phase alone, so a
                               //   second frame at the same ones is not drawn again
    int32_t startCount;        // frameCount at the start, ticks
    bool countFromStart;       // frameCount starts at trunc(start) instead
    double timeFactor;         // keyframer frames per tick
    bool truncateTime;         // t = trunc(frameCount * factor), else frameCount * factor + timeOffset
    bool timeFromStart;        // timeOffset is the start given, else 0
    int phaseCount;            // the first phase is the fade-in
    PlaybackPhase phases[4];
};

struct PlaybackFrame {
    int phase;         // index into the timing's phases
    int32_t count;     // frameCount read at the frame's start, ticks
    float time;        // animation time t, keyframer frames
    uint8_t *buffer;   // the frame buffer, SCENE_PIXELS
    bool again;        // a tickFrames part drew this tick and phase already: the
                       //   buffer holds that frame, the hooks' textures theirs
};

// The scene's part of a frame and of the phase changes; any may be nullptr.
struct PlaybackHooks {
    void (*beforeDraw)(const PlaybackFrame &frame);  // texture updates, morphing, music polls
    void (*present)(const PlaybackFrame &frame);     // replaces Scene_present: overlays, mirrors
    void (*phaseEnded)(int phase);                   // also when a key ended it
};

extern const PlaybackTiming openingPlayback, greetingsPlayback, fourScreensPlayback, chickenPlayback,
    tunnelObjectPlayback, wordPlayback;

// Set-up (frame buffer, saved and blacked palette, timer, fade-in begin,
// frameCount), then the phases. start and end are the animation times of the
// passage scenes, 0 for the others.
void Scene_play(const PlaybackTiming &timing, const PlaybackHooks &hooks, float start, float end);
