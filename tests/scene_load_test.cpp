// The common scene load on the virtual clock, end to end: each scene's row
// shows its picture, reads its scene file from the archive through a
// temporary file that is gone afterwards, makes its materials, compiles the
// world, waits for its cue, fades the picture out in its ticks and switches
// to mode 13h with the world's palette, in the order its row says. Also the
// first camera placement, the failures, and the teardown.
#include "archive/archive.h"
#include "content/pictures/pcxw.h"
#include "content/scenes/tds_writer.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/video.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/material.h"
#include "scenes/scene.h"
#include "sys/clock.h"
#include "sys/dosfile.h"
#include "sys/trace.h"
#include "testing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Entries of the show's own archive, for the pictures and textures.
static std::string ShowEntry(const std::string &name)
{
    // Filled on the first call and kept for the process, so the show's archive is read only once.
    static std::map<std::string, std::string> entries;
    if (entries.empty()) {
        uint8_t *data = Archive_load(AUBADE_BUILD_DIR "/bindat.imc");
        Archive_buildDirectory(data);
        for (int i = 0; i < archiveEntryCount; i++) {
            const ArchiveEntry &e = archiveDirectory[i];
            entries[e.name] = std::string((const char *)data + e.offset, size_t(e.length));
        }
        // Archive_buildDirectory filled the globals archiveDirectory and archiveEntryCount. They
        // are freed and reset so that a later archive load does not start from this stale
        // directory.
        free(archiveDirectory);
        archiveDirectory = nullptr;
        archiveEntryCount = 0;
        free(data);
    }
    // map::at throws std::out_of_range for a name the show's archive lacks.
    return entries.at(name);
}

// Square meshes two units wide, facing the camera at the origin from y = 5,
// one per material, each placed at its origin.
static std::string SceneFile(const std::vector<std::string> &materials,
                             const std::vector<std::vector<float>> &origins = {})
{
    TdsScene s;
    for (size_t i = 0; i < materials.size(); i++) {
        TdsMesh m;
        m.name = "M";
        m.name += std::to_string(i);
        float o[3] = {0, 0, 0};
        if (i < origins.size())
            memcpy(o, origins[i].data(), sizeof o);
        // The eight units from x = -4 to 4 are split evenly between meshes. With two materials,
        // mesh 0 spans -4..0 and mesh 1 spans 0..4; each quad lies at y = 5 (plus its origin) from
        // z = -3 to 3.
        float x0 = -4.0f + 8.0f * i / materials.size(), x1 = x0 + 8.0f / materials.size();
        m.points = {x0 + o[0], 5 + o[1], -3 + o[2], x1 + o[0], 5 + o[1], -3 + o[2],
                    x1 + o[0], 5 + o[1], 3 + o[2],  x0 + o[0], 5 + o[1], 3 + o[2]};
        m.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
        m.faces = {{0, 1, 2}, {0, 2, 3}};
        // Both triangles, faces 0 and 1, belong to the mesh's one material.
        m.groups = {{materials[i], {0, 1}}};
        // Entries 9 to 11 of the mesh matrix carry the origin; the chicken test reads it back as
        // the object's origin.
        m.matrix[9] = o[0];
        m.matrix[10] = o[1];
        m.matrix[11] = o[2];
        s.meshes.push_back(m);
    }
    std::vector<uint8_t> bytes = TdsWriter_build(s);
    return std::string(bytes.begin(), bytes.end());
}

static std::vector<std::string> MaterialNames(const SceneMaterials &table)
{
    // The table's row names, in table order, so each mesh of the fixture scene gets one material.
    std::vector<std::string> names;
    for (int i = 0; i < table.count; i++)
        names.push_back(table.rows[i].name);
    return names;
}

// A fixture archive in dir: the small test module as the first module, the
// given entries and the show's textures that the table names.
static void WriteArchive(const ScratchDir &dir, std::vector<std::pair<std::string, std::string>> entries,
                         const SceneMaterials *table)
{
    std::vector<uint8_t> xm = Test_fixtureModule();
    // The fixture module always goes in under kv33tune.xm, the name that BootWithArchive loads.
    entries.push_back({"kv33tune.xm", std::string(xm.begin(), xm.end())});
    for (int i = 0; table && i < table->count; i++) {
        const char *entry = table->rows[i].entry;
        bool have = false;
        for (const auto &e : entries)
            have |= entry && e.first == entry;
        if (entry && !have)
            entries.push_back({entry, ShowEntry(entry)});
    }
    Test_writeFile(dir.file("bindat.imc"), Test_makeArchive(entries));
}

// In the child: the virtual PC in mode 13h with the fixture archive loaded
// and its module playing from the top.
static void BootWithArchive(const ScratchDir &dir)
{
    // Boots the show in the child, then queries the VBE controller so that the 640x480 linear mode
    // used by the loading picture is in the mode list.
    Test_bootShow(false);
    Vbe_queryController();  // the start-up check that fills the mode list
    archiveData = Archive_load(dir.file("bindat.imc").c_str());
    Archive_buildDirectory(archiveData);
    // The archive must already be loaded, since the module is read from it.
    Music_loadModule({"kv33tune.xm", "C:\\kv33tune.xm", "C:\\kv33tune.xm"});
    Music_play();
}

// Written by the trace listener and the hooks while Scene_load runs, then printed by the child
// after the load returns.
static std::string story;
static double cueEnd, vgaAt;

static void Note(const std::string &what)
{
    story += what + "; ";
}

// Host events, with the music positions left out (they depend on the poll).
static void Listen(const char *event)
{
    std::string e = event;
    // Only timer, mode and wait events are kept; everything else the trace reports is dropped.
    if (e.rfind("timer", 0) != 0 && e.rfind("mode", 0) != 0 && e.rfind("wait", 0) != 0)
        return;
    if (size_t at = e.find(" pos="); at != std::string::npos)
        e.resize(at);
    // Keeps the time of the last wait that ends, so with two waits (position, then row) the fade
    // is measured from the row cue.
    if (e.rfind("wait", 0) == 0 && e.find(" end") != std::string::npos)
        cueEnd = Clock_seconds();
    // The fade length is vgaAt - cueEnd: from the end of the cue wait to the switch to mode 13h.
    if (e == "mode 13h")
        vgaAt = Clock_seconds();
    Note(e);
}

static void NoteState(const char *hook)
{
    // Long enough for the hook name and five numbers; snprintf would truncate rather than overrun.
    char s[160];
    snprintf(s, sizeof s, "%s objects=%zu materials=%zu resample=%d buffer=%d viewport=%d", hook,
             sceneWorld->objects.size(), sceneWorld->materials.size(), resampleTable != nullptr,
             sceneFrameBuffer != nullptr, sceneWorld->raster != nullptr);
    Note(s);
}

// In hook order: camera made, objects made, just before and just after the hand-over. The expected
// stories show this order and what exists at each point.
static const SceneLoadHooks recordingHooks = {
    [] { NoteState("withCamera"); },
    [] { NoteState("withObjects"); },
    [] { NoteState("beforeHandOver"); },
    [] { NoteState("afterHandOver"); },
};

// One table row per scene load: the real row, overrides for the fixture module, the expected fade
// and story, and whether the world's palette ends up in the DAC.
struct LoadCase {
    const char *scene;
    const SceneLoad *row;
    const SceneMaterials *materials;
    uint32_t cuePosition;  // the fixture module's stand-in for the row's cue
    int32_t cueRow;
    int fadeTicks;         // the loading picture's fade-out ...
    double fadeSeconds;    // ... and those ticks at its timer's rate
    const char *story;
    bool paletteUploaded;
};

// The fixture module reaches position 3 at most; the cues that lie beyond
// are brought forward. The chapel picture waits for a row the module never
// plays, so the word row borrows another picture.
static const LoadCase loadCases[] = {
    {"opening", &openingLoad, &openingMaterials, 1, -1, 64, 64 / 40.0,
     "timer rate=40000 callback=Timer_frameTick; mode lfb 640x480; "
     "withCamera objects=0 materials=0 resample=0 buffer=0 viewport=0; "
     "withObjects objects=1 materials=0 resample=0 buffer=0 viewport=0; "
     "beforeHandOver objects=2 materials=1 resample=0 buffer=0 viewport=0; "
     "wait position>=1 begin; wait position>=1 end; mode 13h; "
     "afterHandOver objects=2 materials=1 resample=0 buffer=0 viewport=0; ",
     true},
    {"greetings", &greetingsLoad, &greetingsMaterials, 1, 8, 32, 32 / 30.0,
     "timer rate=30000 callback=Timer_frameTick; mode lfb 640x480; "
     "withCamera objects=0 materials=0 resample=1 buffer=0 viewport=0; "
     "withObjects objects=5 materials=0 resample=1 buffer=0 viewport=0; "
     "beforeHandOver objects=6 materials=5 resample=1 buffer=0 viewport=1; "
     "wait position>=1 begin; wait position>=1 end; wait row>=8 begin; wait row>=8 end; mode 13h; "
     "afterHandOver objects=6 materials=5 resample=1 buffer=0 viewport=1; ",
     true},
    {"four screens", &fourScreensLoad, &fourScreensMaterials, 1, 8, 32, 32 / 30.0,
     "timer rate=30000 callback=Timer_frameTick; mode lfb 640x480; "
     "withCamera objects=0 materials=0 resample=0 buffer=0 viewport=0; "
     "withObjects objects=8 materials=0 resample=0 buffer=0 viewport=0; "
     "beforeHandOver objects=9 materials=8 resample=0 buffer=0 viewport=0; "
     "wait position>=1 begin; wait position>=1 end; wait row>=8 begin; wait row>=8 end; mode 13h; "
     "afterHandOver objects=9 materials=8 resample=0 buffer=0 viewport=0; ",
     true},
    {"tunnel object", &tunnelObjectLoad, &tunnelObjectMaterials, 0, -1, 0, 0,
     "withCamera objects=0 materials=0 resample=0 buffer=0 viewport=0; "
     "withObjects objects=1 materials=0 resample=0 buffer=0 viewport=0; "
     "beforeHandOver objects=2 materials=1 resample=0 buffer=1 viewport=0; "
     "afterHandOver objects=2 materials=1 resample=0 buffer=1 viewport=0; ",
     false},
    {"chicken", &chickenLoad, &chickenMaterials, 1, -1, 64, 64 / 30.0,
     "timer rate=30000 callback=Timer_frameTick; mode lfb 640x480; "
     "withCamera objects=0 materials=0 resample=0 buffer=0 viewport=0; "
     "withObjects objects=3 materials=0 resample=0 buffer=0 viewport=0; "
     "beforeHandOver objects=4 materials=3 resample=1 buffer=0 viewport=0; "
     "wait position>=1 begin; wait position>=1 end; mode 13h; "
     "afterHandOver objects=4 materials=3 resample=1 buffer=0 viewport=0; ",
     true},
    {"word", &wordLoad, &wordMaterials, 2, -1, 128, 128 / 30.0,
     "timer rate=30000 callback=Timer_frameTick; mode lfb 640x480; "
     "withCamera objects=0 materials=0 resample=0 buffer=0 viewport=0; "
     "withObjects objects=1 materials=0 resample=0 buffer=0 viewport=0; "
     "beforeHandOver objects=2 materials=1 resample=0 buffer=1 viewport=0; "
     "wait position>=2 begin; wait position>=2 end; mode 13h; "
     "afterHandOver objects=2 materials=1 resample=0 buffer=1 viewport=0; ",
     false},
    {"closing", &closingLoad, &closingMaterials, 0, -1, 0, 0,
     "withCamera objects=0 materials=0 resample=0 buffer=0 viewport=0; "
     "withObjects objects=1 materials=0 resample=0 buffer=0 viewport=0; "
     "beforeHandOver objects=2 materials=1 resample=0 buffer=0 viewport=1; "
     "mode 13h; "
     "afterHandOver objects=2 materials=1 resample=0 buffer=0 viewport=1; ",
     true},
};

// Every case gets a fresh directory and child process, so no state passes from one scene to the
// next.
TEST(SceneLoad, EachRowLoadsItsSceneInItsOrder)
{
    for (const LoadCase &c : loadCases) {
        ScratchDir dir;
        std::vector<std::pair<std::string, std::string>> entries = {
            {c.row->entry, SceneFile(MaterialNames(*c.materials))}};
        for (const char *picture : {"plaque.pcx", "boi2.pcx", "4screenp.pcx", "bigpizza.pcx"})
            entries.push_back({picture, ShowEntry(picture)});
        WriteArchive(dir, entries, c.materials);
        ChildResult r = Test_runChild([&] {
            BootWithArchive(dir);
            // A copy of the row, so the shared tables stay unchanged; only its cue and, for the
            // chapel, its picture are replaced.
            SceneLoad row = *c.row;
            row.cuePosition = c.cuePosition;
            row.cueRow = c.cueRow;
            if (row.picture == Pic_showChapel)
                row.picture = Pic_showBigPizza;
            story.clear();
            Trace_setListener(Listen);
            double began = Clock_seconds();
            Scene_load(row, recordingHooks);
            Trace_setListener(nullptr);
            printf("%s\n", story.c_str());
            // The viewport is set by the end of every load.
            printf("viewport=%d\n", sceneWorld->raster != nullptr);
            // The temporary host file that the scene was read through must be gone once the load
            // returns.
            printf("file=%d\n", access(Dos_hostPath(c.row->readPath).c_str(), F_OK) == 0);
            Palette dac;
            Pal_read(dac);
            // A world palette of all zeros would make the DAC comparison pass for nothing, so it
            // is reported as well.
            bool blackWorld = true;
            for (uint8_t v : sceneWorld->palette)
                blackWorld &= v == 0;
            printf("uploaded=%d blackWorld=%d\n", memcmp(dac, sceneWorld->palette, 768) == 0, blackWorld);
            // Rows with a loading picture report the fade time and tick count; the others report
            // the whole load time.
            if (c.fadeSeconds > 0)
                printf("fade=%.4f ticks=%d\n", vgaAt - cueEnd, int(frameCount));
            else
                printf("took=%.4f\n", Clock_seconds() - began);
        });
        ASSERT_EQ(r.status, 0) << c.scene << "\n" << r.out << r.err;
        // The first line of output is the story, which must match exactly, event order included.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), std::string(c.story) + "\n") << c.scene;
        EXPECT_NE(r.out.find("viewport=1\nfile=0\n"), std::string::npos) << c.scene << "\n" << r.out;
        EXPECT_NE(r.out.find(c.paletteUploaded ? "uploaded=1 blackWorld=0" : "uploaded=0 blackWorld=0"),
                  std::string::npos)
            << c.scene << "\n" << r.out;
        if (c.fadeSeconds > 0) {
            size_t at = r.out.find("fade=");
            ASSERT_NE(at, std::string::npos) << c.scene;
            double fade = atof(r.out.c_str() + at + 5);
            // The fade ends at the first safe point once its ticks are
            // counted; the first tick may come early, as the timer runs on.
            EXPECT_GT(fade, c.fadeSeconds - 1 / 30.0) << c.scene;
            EXPECT_LT(fade, c.fadeSeconds + 0.03) << c.scene;
            int ticks = atoi(r.out.c_str() + r.out.find("ticks=") + 6);
            EXPECT_GE(ticks, c.fadeTicks) << c.scene;
            EXPECT_LE(ticks, c.fadeTicks + 1) << c.scene;
        } else {
            size_t at = r.out.find("took=");
            ASSERT_NE(at, std::string::npos) << c.scene;
            // A row with no picture, cue or fade must finish in under a tenth of a second on the
            // virtual clock.
            EXPECT_LT(atof(r.out.c_str() + at + 5), 0.1) << c.scene << ": no picture, no cue, no fade";
        }
    }
}

TEST(SceneLoad, ScaleAfterTheHandOverOnlyForTheChicken)
{
    ScratchDir dir;
    // The one chicken mesh has origin (2, 4, 6).
    WriteArchive(dir, {{"chicke82.3ds", SceneFile(MaterialNames(chickenMaterials), {{2, 4, 6}})},
                       {"bigpizza.pcx", ShowEntry("bigpizza.pcx")}},
                 &chickenMaterials);
    ChildResult r = Test_runChild([&] {
        BootWithArchive(dir);
        SceneLoad row = chickenLoad;
        row.cuePosition = 1;
        // Static, so the captureless hook lambda can write it. The hook stores the origin at
        // afterHandOver.
        static KitVec before;
        static const SceneLoadHooks hooks = {nullptr, nullptr, nullptr,
                                             [] { before = sceneWorld->objects.back()->origin; }};
        Scene_load(row, hooks);
        // Reading the origin after Scene_load returns shows that scaling comes after the last
        // hook: 2, 4, 6 become 2.3, 4.6, 6.9, a factor of 1.15.
        KitVec after = sceneWorld->objects.back()->origin;
        printf("before=%.3f %.3f %.3f after=%.3f %.3f %.3f\n", before.x, before.y, before.z, after.x, after.y,
               after.z);
    });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "before=2.000 4.000 6.000 after=2.300 4.600 6.900\n");
}

TEST(SceneLoad, CuePassedAlreadyGoesStraightIntoTheFade)
{
    ScratchDir dir;
    WriteArchive(dir, {{"start.3ds", SceneFile({"APE"})}, {"plaque.pcx", ShowEntry("plaque.pcx")}},
                 &openingMaterials);
    ChildResult r = Test_runChild([&] {
        BootWithArchive(dir);
        // The first load runs the music past position 1, and the teardown lets the scene be loaded
        // again.
        Scene_load(openingLoad, {});
        Scene_teardown();
        // The music is past position 1 now: the second load's wait ends at once.
        story.clear();
        Trace_setListener(Listen);
        Scene_load(openingLoad, {});
        Trace_setListener(nullptr);
        printf("%s\nfade=%.4f ticks=%d\n", story.c_str(), vgaAt - cueEnd, int(frameCount));
    });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("wait position>=1 begin; wait position>=1 end; mode 13h;"), std::string::npos) << r.out;
    size_t at = r.out.find("fade=");
    ASSERT_NE(at, std::string::npos);
    // Even with no wait, the fade still takes its 64 ticks: between 63/40 = 1.575 and 1.63 s.
    EXPECT_GT(atof(r.out.c_str() + at + 5), 63 / 40.0);
    EXPECT_LT(atof(r.out.c_str() + at + 5), 1.63);
    EXPECT_GE(atoi(r.out.c_str() + r.out.find("ticks=") + 6), 64);
}

// The tunnel-object row: no picture, no cue, no music needed.
static void LoadTunnelObject(const ScratchDir &dir)
{
    // Test_boot only; this row plays no picture and waits for no cue, so no module is loaded.
    Test_boot();
    archiveData = Archive_load(dir.file("bindat.imc").c_str());
    Archive_buildDirectory(archiveData);
    Scene_load(tunnelObjectLoad, {});
}

TEST(SceneLoad, CameraStartsAtTheMeanOriginMarkerIncluded)
{
    ScratchDir dir;
    // Three meshes at (3,0,0), (0,3,0) and (0,0,3). The world holds four objects, and the mean
    // origin 0.75 = 3 / 4 in each axis shows the fourth counting at zero. The camera faces +y,
    // toward the meshes.
    WriteArchive(dir, {{"tunnelo.3ds", SceneFile({"APE", "APE", "APE"}, {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}})}},
                 &tunnelObjectMaterials);
    ChildResult r = Test_runChild([&] {
        LoadTunnelObject(dir);
        const KitCamera *c = sceneWorld->camera;
        printf("camera=%d objects=%zu position=%.4f %.4f %.4f aspect=%.4f forward=%.3f %.3f %.3f reserved=%d\n",
               c == sceneCamera, sceneWorld->objects.size(), c->position.x, c->position.y, c->position.z,
               c->aspect, c->forward.x, c->forward.y, c->forward.z, sceneWorld->reservedColours);
    });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "camera=1 objects=4 position=0.7500 0.7500 0.7500 aspect=1.0000 forward=0.000 1.000 0.000 "
                     "reserved=0\n");
}

TEST(SceneLoad, CompiledWorldDrawsItsTexturedFaces)
{
    ScratchDir dir;
    // APE fills the left half (x from -4 to 0); NOBODY, with no material row, fills the right
    // half.
    WriteArchive(dir, {{"tunnelo.3ds", SceneFile({"APE", "NOBODY"})}}, &tunnelObjectMaterials);
    ChildResult r = Test_runChild([&] {
        LoadTunnelObject(dir);
        // Left half: APE with "hule2.pcx"; right half: a material nobody made, not drawn.
        std::vector<uint8_t> frame(64000, 0);
        Scene_drawFrame(0, frame.data(), true);
        int left = 0, right = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 160; x++) {
                left += frame[y * 320 + x] != 0;
                right += frame[y * 320 + 160 + x] != 0;
            }
        // More than 16000 of the left half's 32000 pixels must be drawn, and none of the right
        // half.
        printf("left=%d right=%d\n", left > 16000, right);
    });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "left=1 right=0\n");
}

TEST(SceneLoad, BadSceneDataEndsTheProgramWithOneLine)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char *out;
    };
    const Case cases[] = {
        {"no scene entry", {}, "\n\nFATAL! : Scene tunnelo.3ds is not in the data file.\n"},
        {"not a 3DS file", {{"tunnelo.3ds", std::string(40, 'x')}}, "\n\nFATAL! : Unable to load mesh file.\n"},
        {"a texture missing", {{"tunnelo.3ds", SceneFile({"APE"})}},
         "\n\nFATAL! : Texture hule2.pcx is not in the data file.\n"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        // With no entries given, one dummy entry is written so that the archive itself is valid
        // and only the scene is missing.
        Test_writeFile(dir.file("bindat.imc"), Test_makeArchive(c.entries.empty()
                                                                    ? std::vector<std::pair<std::string, std::string>>{{"x", "y"}}
                                                                    : c.entries));
        ChildResult r = Test_runChild([&] { LoadTunnelObject(dir); });
        // Each failure exits with status 1, printing one FATAL line after two blank lines.
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST(SceneTeardown, SafeWithoutASceneAndFreesWhatTheLoadMade)
{
    ScratchDir dir;
    WriteArchive(dir, {{"tunnelo.3ds", SceneFile({"APE"})}}, &tunnelObjectMaterials);
    ChildResult r = Test_runChild([&] {
        // Teardown before any load must be harmless.
        Scene_teardown();  // the entry tears down scenes whose load did nothing
        LoadTunnelObject(dir);
        printf("loaded=%d %d %d\n", sceneWorld != nullptr, sceneFrameBuffer != nullptr, materialPixels[0] != nullptr);
        Scene_teardown();
        printf("torn=%d %d %d %d %d\n", sceneWorld == nullptr, sceneKeyframer == nullptr, sceneCamera == nullptr,
               sceneFrameBuffer == nullptr, materialPixels[0] == nullptr);
        // A second teardown after everything is freed must also be harmless.
        Scene_teardown();
    });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "loaded=1 1 1\ntorn=1 1 1 1 1\n");
}
