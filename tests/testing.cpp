// See testing.h. Compiled into every test executable.
#include "testing.h"
#include "archive/scramble.h"
#include "content/music/xm_writer.h"
#include "display/dpmi.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "archive/archive.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/music.h"
#include "music/timing.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Sets the host's environment switches first and only then calls Host_init, so the freshly booted
// host starts with them; the real-mode buffer selector and segment are zeroed afterwards.
void Test_boot()
{
    setenv("AUBADE_CLOCK", "virtual", 1);
    setenv("AUBADE_VIDEO", "none", 1);
    unsetenv("AUBADE_KEY_AT");
    unsetenv("AUBADE_TRACE");
    Host_init();
    realBufferSelector = 0;
    realBufferSegment = 0;
}

static std::string Drain(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, size_t(n));
    return s;
}

// Returns the child's stdout and stderr in full, with its status.
static ChildResult Collect(pid_t pid, int outFd, int errFd)
{
    // Both pipes are read to the end before waiting; the outputs are small
    // enough for the stderr pipe's buffer while stdout drains.
    ChildResult r;
    r.out = Drain(outFd);
    r.err = Drain(errFd);
    close(outFd);
    close(errFd);
    int ws = 0;
    waitpid(pid, &ws, 0);
    // A normal exit gives its exit code; a child killed by a signal gives the negated signal
    // number, so a SIGABRT (6) shows as -6.
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws);
    return r;
}

ChildResult Test_runChild(const std::function<void()> &body)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        abort();
    // Flushes the parent's stdio buffers before the fork; otherwise text still buffered would be
    // copied into the child and written twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        body();
        // If body returns, exit(0) flushes the child's stdio so its printf output reaches the
        // pipe; a body that exits itself keeps its own status.
        exit(0);
    }
    // The parent must close its write ends, or Drain would never see end of file and would block
    // once the child finished.
    close(out[1]);
    close(err[1]);
    return Collect(pid, out[0], err[0]);
}

ChildResult Test_runCommand(const std::vector<std::string> &argv, const std::string &dir,
                            const std::vector<std::string> &env)
{
    return Test_runChild([&] {
        // Status 126 means the directory could not be entered and 127 below means execv failed, so
        // these stay apart from the command's own codes; _exit skips flushing the stdio inherited
        // from the test.
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // The command reads /dev/null as stdin, so it cannot read or wait on the test's input.
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        // execv takes argv[0] as the program's path and does no PATH search.
        execv(args[0], args.data());
        _exit(127);
    });
}

ScratchDir::ScratchDir()
{
    // mkdtemp replaces the XXXXXX in this array in place and creates the directory.
    char tmpl[] = "/tmp/aubade-test-XXXXXX";
    path = mkdtemp(tmpl);
}

ScratchDir::~ScratchDir()
{
    // The path is single-quoted for the shell that system starts.
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", path.c_str());
}

std::vector<std::string> ScratchDir::list() const
{
    std::vector<std::string> names;
    // An unreadable or missing directory gives an empty list; "." and ".." are left out and the
    // names are sorted, because readdir's order is unspecified.
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Test_readFile(const std::string &path)
{
    std::string s;
    // A file that cannot be opened reads as an empty string.
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

void Test_writeFile(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    // Aborting on a failed open stops the test at once instead of leaving a file that was never
    // written.
    if (!f)
        abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Lays out one count byte, then for each entry its name, a NUL, a 4-byte little-endian offset from
// the start of the file and a 4-byte length, then the entries' bytes in order. With one entry
// named "a.xm" the directory takes 1 + 4 + 9 = 14 bytes, so its data starts at offset 14.
std::string Test_makeArchive(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string dir(1, char(entries.size()));
    size_t dataStart = 1;
    for (const auto &e : entries)
        dataStart += e.first.size() + 9;
    std::string data;
    for (const auto &e : entries) {
        // The offset is taken before this entry's bytes are appended, so it points at their first
        // byte.
        uint32_t offset = uint32_t(dataStart + data.size()), length = uint32_t(e.second.size());
        dir += e.first;
        dir += '\0';
        for (int b = 0; b < 4; b++)
            dir += char(offset >> (8 * b));
        for (int b = 0; b < 4; b++)
            dir += char(length >> (8 * b));
        data += e.second;
    }
    std::string file = dir + data;
    // The scramble covers the whole file, directory included.
    Archive_scramble(reinterpret_cast<uint8_t *>(file.data()), file.size());
    return file;
}

// Four channels, 125 BPM (960 frames a tick at 48 kHz). Orders 0 1 0 2 with
// restart 1; pattern 0 has 32 rows, 1 has 64 with a square-wave note and a
// speed change, 2 has 16 rows and breaks to row 8 of the next position.
std::vector<uint8_t> Test_fixtureModule()
{
    XmModule m = {};
    m.name = "fixture";
    m.channels = 4;
    m.speed = 6;
    m.bpm = 125;
    m.restart = 1;
    m.orders = {0, 1, 0, 2};
    int rows[3] = {32, 64, 16};
    for (int p = 0; p < 3; p++)
        m.patterns.push_back({rows[p], std::vector<XmCell>(size_t(rows[p]) * 4)});
    m.patterns[1].cells[0] = {49, 1, 0, 0, 0};               // C-4
    m.patterns[1].cells[20 * 4 + 1] = {0, 0, 0, 0x0F, 3};    // speed 3 from row 20
    m.patterns[2].cells[0] = {0, 0, 0, 0x0F, 6};
    m.patterns[2].cells[15 * 4 + 2] = {0, 0, 0, 0x0D, 0x08};  // break to row 8
    XmInstrument square = {};
    square.name = "square";
    for (int i = 0; i < 256; i++)
        square.sample.data.push_back(i < 128 ? 8000 : -8000);
    square.sample.loopStart = 0;
    square.sample.loopLength = 256;
    square.sample.volume = 64;
    square.sample.panning = 128;
    m.instruments.push_back(square);
    return Xm_writeModule(m);
}

void Test_writeShow(const ScratchDir &dir, const std::string &firstModule)
{
    std::vector<uint8_t> xm = Test_fixtureModule();
    // Only the first entry can be replaced; the other two always get the fixture.
    std::string good(xm.begin(), xm.end());
    Test_writeFile(dir.file("bindat.imc"),
                   Test_makeArchive({{"kv33tune.xm", firstModule.empty() ? good : firstModule},
                                     {"kv33tun2.xm", good},
                                     {"today.xm", good}}));
}

void Test_bootShow(bool show)
{
    Test_boot();
    Vbe_queryController();  // the mode list the picture screens search
    if (show) {
        // Archive_load is given the bare file name, so the working directory must be the build
        // directory.
        if (chdir(AUBADE_BUILD_DIR) != 0)
            _exit(126);
        archiveData = Archive_load("bindat.imc");
        Archive_buildDirectory(archiveData);
    }
    Music_startup(1);
    Video_setVgaMode();
    if (show) {
        Music_loadModule({"kv33tune.xm", "C:\\kv33tune.xm", "c:\\kv33tune.xm"});
        Music_play();
    }
}

bool Test_dacBlack()
{
    Palette dac;
    Pal_read(dac);
    // 768 bytes hold 256 entries of three components each.
    return std::all_of(dac, dac + 768, [](uint8_t v) { return v == 0; });
}

static std::vector<ShownFrame> shownFrames;

std::vector<ShownFrame> &Test_shownFrames()
{
    return shownFrames;
}

// Hashes vgaScreen itself, not the pixels passed in, and only for frames 320 wide; h starts from
// the 64-bit FNV offset basis and multiplies by the FNV prime after each XOR.
static void KeepShown(const uint32_t *, int width, int)
{
    if (width != 320)
        return;
    bool seen[256] = {};
    uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < 64000; i++) {
        seen[vgaScreen[i]] = true;
        h = (h ^ vgaScreen[i]) * 1099511628211ull;
    }
    int distinct = int(std::count(seen, seen + 256, true));
    shownFrames.push_back({frameCount, distinct, distinct == 1 && vgaScreen[0] == 0, h});
}

void Test_captureShown()
{
    // Clearing first keeps frames from an earlier capture out of the new list.
    shownFrames.clear();
    Present_setCapture(KeepShown);
}

TestSceneWorld Test_compileSceneWorld(const std::vector<uint8_t> &file, const std::vector<const char *> &materials)
{
    TestSceneWorld s;
    Kit_startUp();
    s.world = Kit_createWorld();
    s.root = Kit_createKeyframer();
    s.camera = Kit_createCamera("CAMERA");
    s.world->camera = s.camera;
    std::string error;
    // EXPECT rather than ASSERT lets the build go on, so later failures are reported too.
    EXPECT_EQ(Kit_loadMeshesFromMemory(s.world, file.data(), file.size(), &error), 0) << error;
    EXPECT_EQ(Kit_loadKeyframerFromMemory(s.root, s.world, file.data(), file.size(), &error), 0) << error;
    Kit_setCameraAspect(s.camera, 1.0f);
    s.world->reservedColours = 0;
    for (const char *name : materials) {
        KitMaterial *m = Kit_createMaterial(name, KIT_MAPPING, KIT_TEXTURE_PALETIZED8, 0);
        s.textures.push_back((uint8_t *)calloc(65536, 1));
        EXPECT_EQ(Kit_setTexture(m, 256, 256, s.textures.back(), (uint8_t *)calloc(768, 1)), 0);
        Kit_addMaterial(s.world, m);
    }
    EXPECT_EQ(Kit_setRenderMode(s.world, 1), 0);
    EXPECT_EQ(Kit_compileMeshes(s.world), 0);
    EXPECT_EQ(Kit_compileMaterials(s.world), 0);
    return s;
}

void Test_freeSceneWorld(const TestSceneWorld &scene)
{
    Kit_destroyWorld(scene.world);
    Kit_destroyKeyframer(scene.root);
    Kit_destroyCamera(scene.camera);
}

TestScene::TestScene(const std::vector<uint8_t> &file, const std::vector<const char *> &materials,
                     TestSceneMarker marker)
{
    TestSceneWorld s = Test_compileSceneWorld(file, materials);
    world = s.world;
    root = s.root;
    camera = s.camera;
    textures = s.textures;
    // texture is null when no materials were named.
    texture = textures.empty() ? nullptr : textures[0];
    for (size_t k = 0; k < textures.size(); k++)
        std::fill(textures[k], textures[k] + 65536, uint8_t(k + 1));
    if (marker == TEST_SCENE_MARKER)
        Kit_addObject(world, Kit_createMarker(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(Kit_setViewport(world, 0, 319, 0, 199, 320), 0);
}

TestScene::~TestScene()
{
    Test_freeSceneWorld({world, root, camera, textures});
}

void TestScene::place(float t)
{
    Kit_setKeyframerTime(root, t);
    Kit_updateHierarchy(root);
}

std::vector<uint8_t> TestScene::draw(float t)
{
    // Starting from all zeros is what lets drawn() count the pixels that were written.
    std::vector<uint8_t> frame(64000, 0);
    place(t);
    Kit_beginFrame(world);
    Kit_renderWorld(world, frame.data());
    Kit_endFrame(world);
    return frame;
}

int TestScene::drawn(float t)
{
    std::vector<uint8_t> frame = draw(t);
    // A pixel drawn with index 0 does not count as drawn.
    return int(64000 - std::count(frame.begin(), frame.end(), 0));
}

KitObject *TestScene::object(const char *name)
{
    for (KitObject *o : world->objects)
        if (o->name == name)
            return o;
    ADD_FAILURE() << name;
    return nullptr;
}

std::vector<uint8_t> Test_readBytes(const std::string &path)
{
    std::string bytes = Test_readFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Test_fillChecks(uint8_t *texture)
{
    // Bit 5 of i is the parity of x / 32 and bit 13 the parity of y / 32 in a 256-wide texture, so
    // i = 0 gives index 1, while i = 32 (x 32, y 0) and i = 8192 (x 0, y 32) give index 2.
    for (int i = 0; i < 65536; i++)
        texture[i] = uint8_t(1 + ((i >> 5 ^ i >> 13) & 1));
}
