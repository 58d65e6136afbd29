// The tunnel part: the map lookup with its scroll, the wave table and the
// waves with their untouched borders, the column helpers, and the whole part
// on the virtual clock with the default archive and the second module,
// with and without a key, and with a damaged map.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/host/present.h"
#include "effects/fx.h"
#include "display/host/host.h"
#include "display/video.h"
#include "effects/effects.h"
#include "effects/tunnel.h"
#include "music/music.h"
#include "music/timing.h"
#include "scenes/scene.h"
#include "scenes/scenes.h"
#include "sys/trace.h"
#include "testing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

static std::vector<uint8_t> Texture()
{
    std::vector<uint8_t> t(65536);
    for (int i = 0; i < 65536; i++)
        t[i] = uint8_t(i * 7 + (i >> 8) * 13);
    return t;
}

TEST(Tunnel, MapTextureScrollsByRowsAndColumns)
{
    std::vector<uint8_t> texture = Texture();
    std::vector<uint16_t> map(64000);
    for (int i = 0; i < 64000; i++)
        map[i] = uint16_t(i);
    std::vector<uint8_t> out(64000);
    struct Case {
        uint8_t s;
        int shift;  // texels
    } cases[] = {{0, 0}, {1, 257}, {2, 514}, {255, 255 * 257}};
    for (const Case &c : cases) {
        Tunnel_mapTexture(out.data(), map.data(), texture.data(), c.s);
        for (int i = 0; i < 64000; i++)
            ASSERT_EQ(out[i], texture[(i + c.shift) % 65536]) << "s " << int(c.s) << " pixel " << i;
    }
}

TEST(Tunnel, MapWordsPastTheTextureWrapToItsStart)
{
    std::vector<uint8_t> texture = Texture();
    std::vector<uint16_t> map(64000, 65535);
    map[1] = 65279;  // + 257 is exactly 65536
    std::vector<uint8_t> out(64000);
    Tunnel_mapTexture(out.data(), map.data(), texture.data(), 1);
    EXPECT_EQ(out[0], texture[256]);
    EXPECT_EQ(out[1], texture[0]);
}

TEST(Tunnel, WaveTableSwingsFourLinesEachWay)
{
    Tunnel_buildWave();
    struct Case {
        int i, value;
    } cases[] = {{0, 0}, {10, 0}, {30, 2}, {90, 4}, {180, 0}, {270, -4}, {359, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(tunnelWave[c.i], c.value) << "entry " << c.i;
    EXPECT_EQ(*std::min_element(tunnelWave, tunnelWave + 360), -4);
    EXPECT_EQ(*std::max_element(tunnelWave, tunnelWave + 360), 4);
}

TEST(Tunnel, WrapOnlyReducesFromAbove)
{
    struct Case {
        int32_t value, wrapped;
    } cases[] = {{359, 359}, {360, 1}, {365, 6}, {718, 359}, {719, 1}, {0, 0}, {-5, -5}, {100000, 198}};
    for (const Case &c : cases)
        EXPECT_EQ(Fx_wrap(c.value, 359), c.wrapped) << c.value;
}

static std::vector<uint8_t> Numbered()  // every pixel tells its row and column apart
{
    std::vector<uint8_t> b(64000);
    for (int i = 0; i < 64000; i++)
        b[i] = uint8_t(1 + ((i / 320) * 3 + (i % 320) * 5) % 255);
    return b;
}

TEST(Tunnel, ColumnCopiesCoverTheirRows)
{
    std::vector<uint8_t> src = Numbered(), part(64000, 0), full(64000, 0);
    Fx_copyColumn(17, 3, src.data(), part.data());
    Fx_copyFullColumn(17, 3, src.data(), full.data());
    for (int y = 0; y < 200; y++) {
        EXPECT_EQ(full[y * 320 + 3], src[y * 320 + 17]) << y;
        EXPECT_EQ(part[y * 320 + 3], y >= 10 && y < 190 ? src[y * 320 + 17] : 0) << y;
    }
    EXPECT_EQ(std::count(full.begin(), full.end(), 0), 64000 - 200);
}

// Line k of a pass reads wavePhase + 10 (k - 9); the waves never write the border.
TEST(Tunnel, WavesDisplaceLinesAndLeaveTheBorder)
{
    Tunnel_buildWave();
    std::vector<uint8_t> src = Numbered();
    for (int32_t phase : {0, 5, 350, 123456}) {
        wavePhase = phase;
        std::vector<uint8_t> rows(64000, 0), columns(64000, 0), inner(64000, 0);
        Tunnel_rowWave(rows.data(), src.data());
        Tunnel_columnWave(columns.data(), src.data(), true);
        Tunnel_columnWave(inner.data(), src.data(), false);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int i = y * 320 + x;
                bool rowsIn = y >= 10 && y < 190, columnsIn = x >= 10 && x < 310;
                // The border's lines have no wave of their own: theirs would lie before the table.
                int dy = rowsIn ? tunnelWave[Fx_wrap(phase + 10 * (y - 9), 359)] : 0;
                int dx = columnsIn ? tunnelWave[Fx_wrap(phase + 10 * (x - 9), 359)] : 0;
                ASSERT_EQ(rows[i], rowsIn ? src[i + dy * 320] : 0) << phase << " " << x << "," << y;
                ASSERT_EQ(columns[i], columnsIn ? src[i + dx] : 0) << phase << " " << x << "," << y;
                ASSERT_EQ(inner[i], columnsIn && rowsIn ? src[i + dx] : 0) << phase << " " << x << "," << y;
            }
    }
}

// The show's tunnel in the second module: timer installations and whether
// the screen was clear and the DAC black at each.
static std::string installs;
static void Listen(const char *event)
{
    if (strncmp(event, "timer rate=", 11) != 0)
        return;
    bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
    installs += std::string(event + 11, strchr(event + 11, ' ')) + (clear ? " clear" : " drawn") +
                (Test_dacBlack() ? " black\n" : " lit\n");
}

static void BootSecondModule()
{
    Test_bootShow(true);
    Music_stopAndFree();
    Music_loadModule({"kv33tun2.xm", "C:\\kv33tun2.xm", "c:\\kv33tun2.xm"});
    Music_play();
    TunnelObjectScene_load();
}

static const char *EXPECTED_INSTALLS = "70000 clear black\n"    // the first tunnel
                                       "30000 clear black\n"    // passage (0, 200)
                                       "70000 clear black\n"
                                       "30000 clear black\n"    // (200, 400)
                                       "70000 clear black\n"
                                       "30000 clear black\n"    // (0, 200)
                                       "70000 clear black\n"
                                       "30000 clear black\n";   // (400, 750)

TEST(Tunnel, FourTunnelsAndFourPassages)
{
    ChildResult r = Test_runChild([] {
        BootSecondModule();
        Test_captureShown();
        Trace_setListener(Listen);
        Tunnel_run();
        Trace_setListener(nullptr);
        printf("%s", installs.c_str());
        const std::vector<ShownFrame> &shown = Test_shownFrames();
        std::set<uint64_t> distinct;
        int drawn = 0;
        for (const ShownFrame &s : shown) {
            drawn += !s.blank;
            distinct.insert(s.hash);
        }
        bool clear = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
        printf("cue=%d moving=%d end clear=%d black=%d\n", musicPosition >= 19, distinct.size() > 1500 && drawn > 1500,
               clear, Test_dacBlack());
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(EXPECTED_INSTALLS) + "cue=1 moving=1 end clear=1 black=1\n");
}

TEST(Tunnel, AKeyEndsEveryPhaseAtOnceYetAllPassagesAreCalled)
{
    ChildResult r = Test_runChild([] {
        BootSecondModule();
        Host_pressKey();
        Test_captureShown();
        Trace_setListener(Listen);
        Tunnel_run();
        Trace_setListener(nullptr);
        printf("%s", installs.c_str());
        int drawn = 0;
        for (const ShownFrame &s : Test_shownFrames())
            drawn += !s.blank;
        printf("drawn=%d black=%d\n", drawn, Test_dacBlack());
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(EXPECTED_INSTALLS) + "drawn=0 black=1\n");
}

// A map that is missing, or too short to cover the screen, stops the part
// before anything reads it, naming the entry.
TEST(Tunnel, DamagedMapsEndTheProgramNamingTheEntry)
{
    struct Case {
        const char *entry;
        int32_t length;  // bytes left in the entry; -1 renames it away
        const char *message;
    } cases[] = {
        {"longtun.map", -1, "Something is wrong. Tunnel map \"longtun.map\" is not in the data file\n"},
        {"tunnel.map", 127998, "Something is wrong. Tunnel map \"tunnel.map\" is too short: 63999 of 64000 words\n"},
        {"flattun.map", 0, "Something is wrong. Tunnel map \"flattun.map\" is too short: 0 of 64000 words\n"},
    };
    for (const Case &c : cases) {
        ChildResult r = Test_runChild([&c] {
            Test_bootShow(true);
            for (int i = 0; i < archiveEntryCount; i++) {
                ArchiveEntry &e = archiveDirectory[i];
                if (strcmp(e.name, c.entry) != 0)
                    continue;
                if (c.length < 0)
                    e.name[0] = '_';
                else
                    e.length = c.length;
            }
            Tunnel_run();
        });
        EXPECT_EQ(r.status, 2) << c.entry;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// The first tunnel draws its map straight onto the screen: each frame is
// "hule4.pcx" warped at phase 4 x ticks, looked up through "flattun1.map"
// scrolled by s rows and s columns, s = trunc(ticks x 0.5) of the frame
// before (0 for the first).
static std::vector<uint16_t> firstMap;
static std::vector<uint8_t> firstPicture, warped;
static bool inFirstSection;
static int32_t pendingTicks = -1, scrollTicks = -1;
static int firstFrames, firstWrong;

static void FollowFirstSection(const char *event)
{
    if (strncmp(event, "wait position>=19 end", 21) == 0)
        inFirstSection = true;
    else if (strncmp(event, "timer rate=30000", 16) == 0)
        inFirstSection = false;  // the first passage
}

static void CheckFirstSection(const uint32_t *, int width, int)
{
    if (width != 320 || !inFirstSection)
        return;
    // Only the screen cleared before the first frame and before the passage is all 0.
    bool cleared = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
    if (pendingTicks >= 0 && !cleared) {
        // The frame drawn in the pass that read pendingTicks.
        Fx_textureWarp(warped.data(), firstPicture.data(), uint8_t(4 * pendingTicks), uint8_t(4 * pendingTicks));
        uint8_t s = scrollTicks < 0 ? 0 : uint8_t(int32_t(scrollTicks * 0.5));
        int wrong = 0;
        for (int i = 0; i < 64000; i++)
            wrong += vgaScreen[i] != warped[uint16_t(firstMap[i] + s * 257)];
        firstWrong += wrong != 0;
        firstFrames++;
        scrollTicks = pendingTicks;
    }
    if (!cleared || pendingTicks < 0)
        pendingTicks = frameCount;  // what the next pass reads
}

TEST(Tunnel, FirstTunnelScrollsHalfARowATickAndWarpsFourPhasesATick)
{
    ChildResult r = Test_runChild([] {
        BootSecondModule();
        Fx_buildWarpTables();
        Archive_loadWords("flattun1.map", archiveData, &firstMap);
        uint8_t *picture = Pcx_loadNoPalette("hule4.pcx", 65536, archiveData);
        firstPicture.assign(picture, picture + 65536);
        free(picture);
        warped.resize(65536);
        Trace_setListener(FollowFirstSection);
        Present_setCapture(CheckFirstSection);
        Tunnel_run();
        printf("frames=%d wrong=%d\n", firstFrames > 600, firstWrong);
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "frames=1 wrong=0\n");
}

// The third tunnel: "hule2.pcx" through "flattun.map", its columns 10..309
// waved over all rows (line k reads wavePhase + 10 (k - 9)), the border left
// black. Its scroll goes on from the second tunnel's last frame: s is never
// reset between sections.
static std::vector<uint16_t> thirdMap;
static std::vector<uint8_t> thirdPicture, mapped;
static int section;                 // 1..4 while a tunnel draws, 0 in the passages
static int32_t ticksRead = -1, wavesRead, scrolledTicks = -1;
static int thirdFrames, thirdWrong;
static bool lastCleared = true;

static void FollowSections(const char *event)
{
    if (strncmp(event, "wait position>=19 end", 21) == 0)
        section = 1;
    else if (strncmp(event, "timer rate=30000", 16) == 0)
        section = -section;  // a passage after section -section
    else if (strncmp(event, "timer rate=70000", 16) == 0 && section < 0)
        section = 1 - section;
}

static void CheckThirdSection(const uint32_t *, int width, int)
{
    if (width != 320 || section <= 0)
        return;
    bool cleared = std::all_of(vgaScreen, vgaScreen + 64000, [](uint8_t v) { return v == 0; });
    if (ticksRead >= 0 && !cleared) {
        // The frame drawn in the pass that read ticksRead and wavesRead.
        if (section == 3) {
            uint8_t s = scrolledTicks < 0 ? 0 : uint8_t(int32_t(scrolledTicks * 0.5));
            for (int i = 0; i < 64000; i++)
                mapped[i] = thirdPicture[uint16_t(thirdMap[i] + s * 257)];
            int wrong = 0, p = wavesRead;
            for (int x = 0; x < 320; x++) {
                int d = 0;
                if (x >= 10 && x < 310) {
                    p += 10;
                    d = tunnelWave[Fx_wrap(p, 359)];
                }
                for (int y = 0; y < 200; y++)
                    wrong += vgaScreen[y * 320 + x] != (x >= 10 && x < 310 ? mapped[y * 320 + x + d] : 0);
            }
            thirdWrong += wrong != 0;
            thirdFrames++;
        }
        scrolledTicks = ticksRead;
    } else if (cleared && !lastCleared) {
        scrolledTicks = ticksRead;  // a section's last frame, cleared before it was shown
    }
    lastCleared = cleared;
    ticksRead = frameCount;  // what the next pass reads
    wavesRead = wavePhase;
}

TEST(Tunnel, ThirdTunnelWavesItsColumnsAndScrollsOnFromTheSecond)
{
    ChildResult r = Test_runChild([] {
        BootSecondModule();
        Archive_loadWords("flattun.map", archiveData, &thirdMap);
        uint8_t *picture = Pcx_loadNoPalette("hule2.pcx", 65536, archiveData);
        thirdPicture.assign(picture, picture + 65536);
        free(picture);
        mapped.resize(64000);
        Trace_setListener(FollowSections);
        Present_setCapture(CheckThirdSection);
        Tunnel_run();
        printf("frames=%d wrong=%d\n", thirdFrames > 300, thirdWrong);
        Scene_teardown();
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "frames=1 wrong=0\n");
}
