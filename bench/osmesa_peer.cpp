// osmesa_peer [ARCHIVE]: every scene of the archive (default bindat.imc)
// drawn by the 3D kit and by Mesa's llvmpipe through OSMesa, in one run: the
// same meshes at the same keyframer times through the same camera, 320 x 200,
// nearest texels as luminance, depth test, back faces culled, 8-bit readback.
// Each scene is drawn at TIMES times spread over its animation, each REPEATS
// times; a scene's figure is the mean over its times of the median CPU
// milliseconds of one frame. llvmpipe runs in child processes, once on the
// calling thread alone (LP_NUM_THREADS=0) and once with its default threads
// (CPU time of all its threads, and wall time). The machine may be shared:
// kit and peers take turns for ROUNDS rounds and each keeps its best round.
// Printed per scene: the milliseconds, the kit's speed over each peer run,
// and how many pixels the two pictures share. It reports; it never fails.
#include "archive/archive.h"
#include "preview.h"
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/rast.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static constexpr int TIMES = 8;     // keyframer times per scene
static constexpr int REPEATS = 15;  // frames drawn at each time
static constexpr int ROUNDS = 3;    // turns of kit, llvmpipe on one thread, llvmpipe threaded
static constexpr int PIXELS = PREVIEW_WIDTH * PREVIEW_HEIGHT;

struct PeerScene {
    const char *name;
    PreviewScene scene;
    float times[TIMES];
};

// One peer run's figures for one scene, sent from the child to the parent.
struct PeerResult {
    double cpuMs, wallMs;  // per frame
    double same;           // share of pixels equal to the kit's, 0..1
};

static double Peer_now(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

static double Peer_median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The kit's frames at every time: figures, and the last frame of each time.
static PeerResult Peer_timeKit(PeerScene *s, uint8_t *frames)
{
    PeerResult result = {};
    std::vector<double> cpu, wall;
    for (int i = 0; i < TIMES; i++) {
        Kit_setKeyframerTime(s->scene.root, s->times[i]);
        Kit_updateHierarchy(s->scene.root);
        uint8_t *frame = frames + (size_t)i * PIXELS;
        cpu.clear();
        wall.clear();
        for (int r = 0; r < REPEATS; r++) {
            double c0 = Peer_now(CLOCK_PROCESS_CPUTIME_ID), w0 = Peer_now(CLOCK_MONOTONIC);
            std::memset(frame, 0, PIXELS);
            Kit_beginFrame(s->scene.world);
            Kit_renderWorld(s->scene.world, frame);
            Kit_endFrame(s->scene.world);
            cpu.push_back(Peer_now(CLOCK_PROCESS_CPUTIME_ID) - c0);
            wall.push_back(Peer_now(CLOCK_MONOTONIC) - w0);
        }
        result.cpuMs += Peer_median(cpu) / TIMES;
        result.wallMs += Peer_median(wall) / TIMES;
    }
    result.same = 1;
    return result;
}

static void Peer_keepBest(std::vector<PeerResult> *best, const std::vector<PeerResult> &round)
{
    if (best->empty()) {
        *best = round;
        return;
    }
    for (size_t i = 0; i < round.size(); i++) {
        (*best)[i].cpuMs = std::min((*best)[i].cpuMs, round[i].cpuMs);
        (*best)[i].wallMs = std::min((*best)[i].wallMs, round[i].wallMs);
    }
}

// GL's eye space looks down -z with y up; the kit's camera space looks down
// +z. Column-major: eye = flip(z) * toCamera * objectTransform.
static void Peer_loadModelView(const Mat34 &m)
{
    float g[16];
    for (int c = 0; c < 4; c++) {
        g[c * 4 + 0] = m.m[0][c];
        g[c * 4 + 1] = m.m[1][c];
        g[c * 4 + 2] = -m.m[2][c];
        g[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    glLoadMatrixf(g);
}

// Per object and material, the triangles' vertex indices: built once.
struct PeerBatch {
    const KitObject *object;
    GLuint texture;
    std::vector<GLushort> indices;
};

static std::vector<PeerBatch> Peer_batches(const KitWorld *world)
{
    std::map<const KitMaterial *, GLuint> textures;
    std::vector<PeerBatch> batches;
    for (const KitObject *o : world->objects) {
        const KitMesh *m = o->mesh;
        if (m->faces.empty() || m->faceMaterials.size() != m->faces.size())
            continue;
        std::map<const KitMaterial *, size_t> batchOf;
        for (size_t f = 0; f < m->faces.size(); f++) {
            const KitMaterial *mat = m->faceMaterials[f];
            if (!mat)
                continue;
            if (!textures.count(mat)) {
                GLuint name;
                glGenTextures(1, &name);
                glBindTexture(GL_TEXTURE_2D, name);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, 256, 256, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                             mat->pixels);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                textures[mat] = name;
            }
            if (!batchOf.count(mat)) {
                batchOf[mat] = batches.size();
                batches.push_back({o, textures[mat], {}});
            }
            const KitFace &face = m->faces[f];
            batches[batchOf[mat]].indices.insert(batches[batchOf[mat]].indices.end(), {face.a, face.b, face.c});
        }
    }
    return batches;
}

static void Peer_drawGl(const KitWorld *world, const std::vector<PeerBatch> &batches, uint8_t *readback)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Mat34 toCamera = Kit_viewMatrix(world->camera);
    for (const PeerBatch &b : batches) {
        const KitMesh *m = b.object->mesh;
        if (m->hidden || m->keyframerHidden || b.object->vertices.size() * 2 != m->uvs.size())
            continue;
        glMatrixMode(GL_MODELVIEW);
        Peer_loadModelView(Mat_mul(toCamera, Kit_objectTransform(b.object)));
        glVertexPointer(3, GL_FLOAT, sizeof(KitVec), b.object->vertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, m->uvs.data());
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawElements(GL_TRIANGLES, (GLsizei)b.indices.size(), GL_UNSIGNED_SHORT, b.indices.data());
    }
    glReadPixels(0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT, GL_RED, GL_UNSIGNED_BYTE, readback);
}

// The child's work: every scene through llvmpipe, figures written to fd.
static void Peer_runGl(std::vector<PeerScene> &scenes, const std::vector<uint8_t> &kitFrames, int fd)
{
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    std::vector<uint8_t> colour((size_t)PIXELS * 4);
    if (!context || !OSMesaMakeCurrent(context, colour.data(), GL_UNSIGNED_BYTE, PREVIEW_WIDTH, PREVIEW_HEIGHT))
        _exit(1);
    std::fprintf(stderr, "peer: %s, LP_NUM_THREADS=%s\n", (const char *)glGetString(GL_RENDERER),
                 getenv("LP_NUM_THREADS") ? getenv("LP_NUM_THREADS") : "(default)");
    glViewport(0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(1.0f / 256, 1.0f / 256, 1);
    std::vector<uint8_t> readback(PIXELS);
    for (size_t si = 0; si < scenes.size(); si++) {
        PeerScene &s = scenes[si];
        KitWorld *world = s.scene.world;
        std::vector<PeerBatch> batches = Peer_batches(world);
        PeerResult result = {};
        size_t same = 0;
        std::vector<double> cpu, wall;
        for (int i = 0; i < TIMES; i++) {
            Kit_setKeyframerTime(s.scene.root, s.times[i]);
            Kit_updateHierarchy(s.scene.root);
            // The kit's own view: focal lengths in pixels around the centre.
            RastView view = Rast_view(world->raster, world->camera->fov, world->camera->aspect);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            float n = RAST_NEAR;
            glFrustum(-n * PREVIEW_WIDTH / 2 / view.focalX, n * PREVIEW_WIDTH / 2 / view.focalX,
                      -n * PREVIEW_HEIGHT / 2 / view.focalY, n * PREVIEW_HEIGHT / 2 / view.focalY, n, 10000);
            cpu.clear();
            wall.clear();
            for (int r = 0; r < REPEATS; r++) {
                double c0 = Peer_now(CLOCK_PROCESS_CPUTIME_ID), w0 = Peer_now(CLOCK_MONOTONIC);
                Peer_drawGl(world, batches, readback.data());
                cpu.push_back(Peer_now(CLOCK_PROCESS_CPUTIME_ID) - c0);
                wall.push_back(Peer_now(CLOCK_MONOTONIC) - w0);
            }
            result.cpuMs += Peer_median(cpu) / TIMES;
            result.wallMs += Peer_median(wall) / TIMES;
            // GL's rows run bottom up.
            const uint8_t *kit = kitFrames.data() + ((size_t)si * TIMES + i) * PIXELS;
            for (int y = 0; y < PREVIEW_HEIGHT; y++)
                for (int x = 0; x < PREVIEW_WIDTH; x++)
                    same += kit[y * PREVIEW_WIDTH + x] == readback[(PREVIEW_HEIGHT - 1 - y) * PREVIEW_WIDTH + x];
        }
        result.same = (double)same / ((double)TIMES * PIXELS);
        if (write(fd, &result, sizeof result) != (ssize_t)sizeof result)
            _exit(1);
    }
    OSMesaDestroyContext(context);
    _exit(0);
}

// One llvmpipe run in a child process with LP_NUM_THREADS as given (null: unset).
static bool Peer_runChild(std::vector<PeerScene> &scenes, const std::vector<uint8_t> &kitFrames,
                          const char *threads, std::vector<PeerResult> *results)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(fds[0]);
        if (threads)
            setenv("LP_NUM_THREADS", threads, 1);
        else
            unsetenv("LP_NUM_THREADS");
        Peer_runGl(scenes, kitFrames, fds[1]);
    }
    close(fds[1]);
    results->assign(scenes.size(), {});
    size_t want = sizeof(PeerResult) * scenes.size(), got = 0;
    while (got < want) {
        ssize_t n = read(fds[0], (char *)results->data() + got, want - got);
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    close(fds[0]);
    int status;
    waitpid(child, &status, 0);
    return got == want && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "bindat.imc";
    archiveData = Archive_load(path);
    Archive_buildDirectory(archiveData);
    std::vector<PeerScene> scenes;
    for (int i = 0; i < archiveEntryCount; i++) {
        const ArchiveEntry &e = archiveDirectory[i];
        size_t len = std::strlen(e.name);
        if (len < 4 || strcasecmp(e.name + len - 4, ".3ds") != 0)
            continue;
        PeerScene s = {e.name, {}, {}};
        std::string error;
        if (Preview_load(&s.scene, archiveData + e.offset, (size_t)e.length, &error) != 0) {
            std::fprintf(stderr, "%s: %s\n", e.name, error.c_str());
            continue;
        }
        float length = Kit_animationLength(s.scene.root);
        for (int t = 0; t < TIMES; t++)
            s.times[t] = length > 0 ? length * t / TIMES : (float)t;
        scenes.push_back(s);
    }
    std::vector<uint8_t> kitFrames(scenes.size() * TIMES * PIXELS);
    std::vector<PeerResult> kit, single, threaded;
    for (int round = 0; round < ROUNDS; round++) {
        std::vector<PeerResult> k(scenes.size()), s1, sN;
        for (size_t i = 0; i < scenes.size(); i++)
            k[i] = Peer_timeKit(&scenes[i], kitFrames.data() + i * TIMES * PIXELS);
        if (!Peer_runChild(scenes, kitFrames, "0", &s1) || !Peer_runChild(scenes, kitFrames, nullptr, &sN)) {
            std::printf("osmesa_peer: the OSMesa runs failed\n");
            return 0;
        }
        Peer_keepBest(&kit, k);
        Peer_keepBest(&single, s1);
        Peer_keepBest(&threaded, sN);
    }
    std::printf("%-14s %9s %9s %9s %9s %7s %7s %7s %6s\n", "scene", "kit_ms", "gl1_ms", "glN_cpu", "glN_wall",
                "x_gl1", "x_glNc", "x_glNw", "same");
    double worst = 1e9;
    for (size_t i = 0; i < scenes.size(); i++) {
        double x1 = single[i].cpuMs / kit[i].cpuMs;
        worst = std::min(worst, x1);
        std::printf("%-14s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %7.2f %5.1f%%\n", scenes[i].name, kit[i].cpuMs,
                    single[i].cpuMs, threaded[i].cpuMs, threaded[i].wallMs, x1, threaded[i].cpuMs / kit[i].cpuMs,
                    threaded[i].wallMs / kit[i].cpuMs, single[i].same * 100);
    }
    std::printf("worst kit speed over llvmpipe on one thread: %.2fx\n", worst);
    for (PeerScene &s : scenes)
        Preview_free(&s.scene);
    return 0;
}
