// Shared test helpers: a freshly booted virtual PC on the virtual clock, a
// child process whose output and exit status are captured, and scratch
// directories that are removed afterwards.
#pragma once
#include <functional>
#include <string>
#include <cstdint>
#include <vector>

#include "scenes/kit3d/kit3d.h"

struct ChildResult {
    int status;       // exit status, or -signal when killed
    std::string out;  // everything written to stdout
    std::string err;  // everything written to stderr
};

void Test_boot();  // virtual clock, no window, default card, display state cleared
ChildResult Test_runChild(const std::function<void()> &body);  // body's exit status, or 0 if it returns
ChildResult Test_runCommand(const std::vector<std::string> &argv, const std::string &dir,
                            const std::vector<std::string> &env = {});

struct ScratchDir {
    std::string path;
    ScratchDir();
    ~ScratchDir();
    std::string file(const std::string &name) const { return path + "/" + name; }
    std::vector<std::string> list() const;  // file names inside, sorted
};

std::string Test_readFile(const std::string &path);
void Test_writeFile(const std::string &path, const std::string &bytes);
// An archive file with these (name, bytes) entries, written through the scramble.
std::string Test_makeArchive(const std::vector<std::pair<std::string, std::string>> &entries);

// A small XM module: four channels at 125 BPM (960 frames a tick at 48 kHz),
// orders 0 1 0 2 with restart 1; pattern 0 has 32 rows, 1 has 64 with a
// square-wave note and a speed change, 2 has 16 rows ending in a break.
std::vector<uint8_t> Test_fixtureModule();
// bindat.imc in dir with the three modules of the show; firstModule replaces
// the first one's bytes when not empty.
void Test_writeShow(const ScratchDir &dir, const std::string &firstModule);

// In a child process: the virtual PC with its VBE modes listed, the sound kit
// on the virtual clock and mode 13h; with show, also the default archive (from the build directory)
// with its first module playing.
void Test_bootShow(bool show);
bool Test_dacBlack();  // every DAC entry is 0, 0, 0

// What the 320 x 200 screen showed at one presented frame.
struct ShownFrame {
    int32_t ticks;  // frameCount when presented
    int distinct;   // distinct palette indices on the screen
    bool blank;     // every index 0
    uint64_t hash;  // FNV-1a of the 64000 indices
};
// Starts keeping every presented 320 x 200 frame in Test_shownFrames().
void Test_captureShown();
std::vector<ShownFrame> &Test_shownFrames();

// A scene's world as the scene loads build it: the file's meshes and
// keyframer, the camera at aspect 1, and the named materials each with a
// blank 256 x 256 texture, compiled in mode 1. The textures stay reachable
// in textures and are drawn as raw indices when written afterwards. The
// caller adds what its load adds after compiling (marker, viewport, scale).
struct TestSceneWorld {
    KitWorld *world;
    KitKeyframer *root;
    KitCamera *camera;
    std::vector<uint8_t *> textures;  // one per material, in the order given
};
TestSceneWorld Test_compileSceneWorld(const std::vector<uint8_t> &file, const std::vector<const char *> &materials);
void Test_freeSceneWorld(const TestSceneWorld &scene);

// The scene tests' fixture: the compiled world above, the marker when the
// scene's load adds one, the viewport set, and material k's texture all
// index k + 1, so a drawn pixel tells whose face it is and 0 means nothing
// was drawn there.
enum TestSceneMarker { TEST_SCENE_NO_MARKER, TEST_SCENE_MARKER };
struct TestScene {
    KitWorld *world;
    KitKeyframer *root;
    KitCamera *camera;
    std::vector<uint8_t *> textures;  // one per material, raw indices
    uint8_t *texture;                 // textures[0]

    TestScene(const std::vector<uint8_t> &file, const std::vector<const char *> &materials, TestSceneMarker marker);
    ~TestScene();
    TestScene(const TestScene &) = delete;
    TestScene &operator=(const TestScene &) = delete;
    void place(float t);                 // keyframer time and hierarchy
    std::vector<uint8_t> draw(float t);  // placed and drawn over a frame of 0
    int drawn(float t);                  // pixels drawn at t
    KitObject *object(const char *name); // nullptr, and a failure, when missing
};
std::vector<uint8_t> Test_readBytes(const std::string &path);
void Test_fillChecks(uint8_t *texture);  // 32 x 32 checks in indices 1 and 2
