// The generated pictures and tunnel maps: sizes, every file read back by the
// demo's decoder and by Pillow, the index rules of the overlays, seamless
// textures, smooth maps, and the same bytes on every run.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "content/pictures/pcxw.h"
#include "content/pictures/pictures.h"
#include "testing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

static const std::set<std::string> SCREENS = {"plaque.pcx", "boi2.pcx",   "4screenp.pcx",
                                              "bigpizza.pcx", "chapel.pcx", "theend.pcx"};
static const std::set<std::string> TEXTURES = {
    "start.pcx",   "multi1.pcx", "multi2.pcx",   "multi3.pcx",  "plasma1.pcx", "plasma4.pcx", "plasma5.pcx",
    "plasma6.pcx", "plasma7.pcx", "hule2.pcx",   "hule4.pcx",   "bokstav.pcx", "ape.pcx",     "tiles.pcx",
    "tiles1.pcx",  "camoufl2.pcx", "greet.pcx",  "greetb.pcx",  "greett.pcx",  "pizza.pcx",   "etv.pcx"};
static const std::set<std::string> SMALL = {"wisdom1.pcx", "wisdom2.pcx", "wisdom3.pcx", "wisdom4.pcx",
                                            "code.pcx",    "gfx1.pcx",    "gfx2.pcx",    "music.pcx",
                                            "greet1.pcx",  "greet2.pcx",  "greet3.pcx",  "greet4.pcx",
                                            "greet5.pcx"};

// The pictures as the build wrote them, read back with the demo's decoder.
class Pictures : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pictures = new std::vector<Indexed>;
        std::vector<std::pair<std::string, std::string>> entries;
        for (const std::set<std::string> *names : {&SCREENS, &TEXTURES, &SMALL})
            for (const std::string &name : *names) {
                std::string file = Test_readFile(OUT + name);
                entries.push_back({name, file});
                Indexed p;
                p.name = name;
                p.width = names == &SCREENS ? 640 : names == &TEXTURES ? 256 : 320;
                p.height = names == &SCREENS ? 480 : names == &TEXTURES ? 256 : 200;
                if (file.size() >= 768)
                    memcpy(p.palette, file.data() + file.size() - 768, 768);
                pictures->push_back(p);
            }
        ScratchDir dir;
        Test_writeFile(dir.file("a.imc"), Test_makeArchive(entries));
        archiveData = Archive_load(dir.file("a.imc").c_str());
        Archive_buildDirectory(archiveData);
        for (Indexed &p : *pictures) {
            uint8_t *pixels = Pcx_loadNoPalette(p.name.c_str(), p.width * p.height, archiveData);
            p.pixels.assign(pixels, pixels + p.width * p.height);
            free(pixels);
            byName[p.name] = &p;
        }
    }
    static inline const std::string OUT = AUBADE_BUILD_DIR "/content-out/";
    static std::vector<Indexed> *pictures;
    static std::map<std::string, const Indexed *> byName;
};
std::vector<Indexed> *Pictures::pictures;
std::map<std::string, const Indexed *> Pictures::byName;

// Generating again in this process gives the build's files byte for byte:
// the same names, sizes and bytes, whatever thread rendered what.
TEST_F(Pictures, GeneratedAgainTheSameBytes)
{
    ASSERT_EQ(chdir(AUBADE_SOURCE_DIR), 0);  // the generator reads its texts from the source tree
    std::vector<Indexed> again = Pictures_generate();
    ASSERT_EQ(again.size(), pictures->size());
    for (const Indexed &p : again) {
        ASSERT_TRUE(byName.count(p.name)) << p.name;
        const Indexed &built = *byName.at(p.name);
        EXPECT_EQ(p.width, built.width) << p.name;
        EXPECT_EQ(p.height, built.height) << p.name;
        std::vector<uint8_t> bytes = Pcxw_encode(p);
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == Test_readFile(OUT + p.name)) << p.name;
    }
}

TEST_F(Pictures, PillowReadsWhatTheDecoderReads)
{
    ScratchDir dir;
    ChildResult r = Test_runCommand(
        {"/usr/bin/python3", "-c",
         "import glob, sys\n"
         "from PIL import Image\n"
         "for name in sorted(glob.glob(sys.argv[1] + '*.pcx')):\n"
         "    im = Image.open(name)\n"
         "    short = name.split('/')[-1]\n"
         "    open(short + '.raw', 'wb').write(im.tobytes() + bytes(im.getpalette()[:768]))\n"
         "    print(short, im.size[0], im.size[1], im.mode)\n",
         OUT},
        dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Indexed &p : *pictures) {
        char line[64];
        snprintf(line, sizeof line, "%s %d %d P\n", p.name.c_str(), p.width, p.height);
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
        std::string raw = Test_readFile(dir.file(p.name + ".raw"));
        std::string want(p.pixels.begin(), p.pixels.end());
        want.append((const char *)p.palette, 768);
        EXPECT_TRUE(raw == want) << p.name << " reads differently in Pillow";
    }
}

static const uint8_t *Colour(const Indexed &p, int x, int y)
{
    return p.palette + p.pixels[size_t(y) * p.width + x] * 3;
}

static double Step(const uint8_t *a, const uint8_t *b)
{
    double dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// A seam shows as a line of larger colour steps: the mean step across the
// wrap, between the last and the first column (or row), must not stand out
// from the mean steps between the neighbouring lines inside the picture.
TEST_F(Pictures, TexturesTileWithoutASeam)
{
    for (const std::string &name : TEXTURES) {
        const Indexed &p = *byName.at(name);
        for (int vertical = 0; vertical < 2; vertical++) {
            auto at = [&](int line, int i) { return vertical ? Colour(p, i, line) : Colour(p, line, i); };
            std::vector<double> lines;  // mean step between line k and line k + 1
            for (int k = 0; k < 256; k++) {
                double sum = 0;
                for (int i = 0; i < 256; i++)
                    sum += Step(at(k, i), at((k + 1) & 255, i));
                lines.push_back(sum / 256);
            }
            double across = lines[255];
            lines.pop_back();
            std::sort(lines.begin(), lines.end());
            double high = lines[lines.size() * 95 / 100];
            EXPECT_LE(across, high) << name << (vertical ? " rows" : " columns") << ": across the wrap " << across
                                    << ", 95th percentile inside " << high;
        }
    }
}

// The four-screens world keeps its textures' palette as it is only when they
// share one and leave entry 0 to the blank screens; then its screens, which
// show ape.pcx's indices raw, show the ape in its own colours.
TEST_F(Pictures, FourScreensTexturesShareOnePaletteWithoutEntryZero)
{
    const Indexed &ape = *byName.at("ape.pcx");
    for (const char *name : {"tiles.pcx", "tiles1.pcx", "camoufl2.pcx", "ape.pcx"}) {
        const Indexed &p = *byName.at(name);
        EXPECT_EQ(memcmp(p.palette + 3, ape.palette + 3, 765), 0) << name;
        EXPECT_EQ(std::count(p.pixels.begin(), p.pixels.end(), 0), 0) << name;
    }
    // Entry 0 is black: the word scene, which has the ape alone, clears to it.
    EXPECT_EQ(ape.palette[0] + ape.palette[1] + ape.palette[2], 0);
}

static std::set<int> Values(const Indexed &p) { return std::set<int>(p.pixels.begin(), p.pixels.end()); }

TEST_F(Pictures, OverlaysUseTheirIndices)
{
    for (int i = 1; i <= 5; i++) {
        std::string name = "greet" + std::to_string(i) + ".pcx";
        EXPECT_EQ(Values(*byName.at(name)), (std::set<int>{0, 1, 255})) << name;  // text, its dark rim, clear
    }
    EXPECT_EQ(Values(*byName.at("etv.pcx")), (std::set<int>{0, 215}));

    // The credits are drawn with the start picture's palette: the text in its
    // brightest colours, the outline in its darkest, 0 for the see-through rest.
    const Indexed &start = *byName.at("start.pcx");
    auto luma = [&](int k) {
        const uint8_t *c = start.palette + k * 3;
        return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    };
    std::vector<double> all;
    for (int k = 1; k < 256; k++)
        all.push_back(luma(k));
    std::sort(all.rbegin(), all.rend());
    for (const char *name : {"code.pcx", "gfx1.pcx", "gfx2.pcx", "music.pcx"}) {
        const Indexed &p = *byName.at(name);
        size_t text = 0, clear = 0;
        for (uint8_t k : p.pixels) {
            if (k == 0) {
                clear++;
                continue;
            }
            EXPECT_TRUE(luma(k) >= all[3] || luma(k) == all.back()) << name << " uses index " << int(k);
            text += luma(k) >= all[3];
        }
        EXPECT_GT(text, 500u) << name;
        EXPECT_GT(clear, p.pixels.size() / 2) << name;
    }
}

TEST_F(Pictures, WisdomBorderIsItsDarkBlue)
{
    for (int i = 1; i <= 4; i++) {
        const Indexed &p = *byName.at("wisdom" + std::to_string(i) + ".pcx");
        EXPECT_EQ(p.palette[0] >> 2, 14 >> 2) << p.name;
        EXPECT_EQ(p.palette[2] >> 2, 32 >> 2) << p.name;
    }
}

// Torus distance between two texel offsets, in rows and columns.
static int Jump(uint16_t a, uint16_t b)
{
    int dr = std::abs((a >> 8) - (b >> 8)), dc = std::abs((a & 255) - (b & 255));
    return std::max(std::min(dr, 256 - dr), std::min(dc, 256 - dc));
}

TEST(TunnelMaps, SmoothAndCoveringTheTexture)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> map;
    };
    const Case cases[] = {
        {"tunnel.map", Maps_roundTunnel()},
        {"longtun.map", Maps_longTunnel()},
        {"flattun.map", Maps_flatTunnel(0)},
        {"flattun1.map", Maps_flatTunnel(1)},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.map.size(), 64000u) << c.name;
        // The build's file holds the same words, big-endian.
        std::string file = Test_readFile(std::string(AUBADE_BUILD_DIR "/content-out/") + c.name);
        ASSERT_EQ(file.size(), 128000u) << c.name;
        for (size_t i = 0; i < 64000; i++)
            ASSERT_EQ(uint8_t(file[2 * i]) << 8 | uint8_t(file[2 * i + 1]), c.map[i]) << c.name << " word " << i;
        std::set<int> rows, columns;
        int jumps = 0, pairs = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                uint16_t v = c.map[y * 320 + x];
                rows.insert(v >> 8);
                columns.insert(v & 255);
                if (x + 1 < 320)
                    jumps += Jump(v, c.map[y * 320 + x + 1]) > 12, pairs++;
                if (y + 1 < 200)
                    jumps += Jump(v, c.map[(y + 1) * 320 + x]) > 12, pairs++;
            }
        EXPECT_LT(jumps, pairs / 200) << c.name << ": " << jumps << " jumps in " << pairs;
        // Scrolling brings every row past in time; at once a good part of them shows.
        EXPECT_GT(rows.size(), 48u) << c.name;
        EXPECT_GT(columns.size(), 200u) << c.name;
    }
}
