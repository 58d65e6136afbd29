// The PCX decoders: the run-length rule, the palette conversion, the first
// record of a name, and the clean end of damaged or missing pictures.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/host/vpc.h"
#include "display/palette.h"
#include "testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// A picture entry: a header of 128 zero bytes, the given pixel data, and a
// palette whose entry i is (i, 255 - i, i / 2) unless one is given.
static std::string PcxEntry(const std::string &pixelData, bool marker = true, const std::string &palette = "")
{
    // A 0x0A first byte, then 127 zero bytes; after the pixels comes the optional 0x0C marker,
    // then 768 palette bytes.
    std::string e(128, '\0');
    e[0] = 0x0A;
    e += pixelData;
    if (marker)
        e += '\x0C';
    // A palette that is given goes in unchanged; otherwise each entry is an 8-bit ramp, so any
    // conversion of it would show.
    if (!palette.empty())
        return e + palette;
    for (int i = 0; i < 256; i++) {
        e += char(i);
        e += char(255 - i);
        e += char(i / 2);
    }
    return e;
}

static void UseArchive(const std::vector<std::pair<std::string, std::string>> &entries)
{
    ScratchDir dir;
    Test_writeFile(dir.file("a.imc"), Test_makeArchive(entries));
    // The earlier test archive is freed before it is replaced.
    free(archiveData);
    archiveData = Archive_load(dir.file("a.imc").c_str());
    Archive_buildDirectory(archiveData);  // in place of the directory before
}

static std::vector<uint8_t> Decode(const std::string &pixelData, int32_t size)
{
    UseArchive({{"p.pcx", PcxEntry(pixelData)}});
    // The decoder is asked for exactly size pixels; the cases below rely on it stopping there.
    uint8_t *pixels = Pcx_loadNoPalette("p.pcx", size, archiveData);
    std::vector<uint8_t> out(pixels, pixels + size);
    free(pixels);
    return out;
}

TEST(Pcx, RunLengthCases)
{
    struct Case {
        const char *what;
        std::string data;
        int32_t size;
        std::vector<uint8_t> pixels;
    };
    // A byte from 0xC0 up is a run whose count is its low six bits, and the byte after it gives
    // the value. So 0xFF 0x2A is 63 pixels of 42, 0xC0 writes none, and 0xC5 0x08 wanting five
    // pixels with two left writes only those two.
    const Case cases[] = {
        {"literals below 192 are pixels", std::string("\x01\x02\xBF", 3), 3, {1, 2, 191}},
        {"0xC1 0x05 is one pixel of 5", std::string("\xC1\x05\x09", 3), 2, {5, 9}},
        {"0xC0 0x07 writes nothing", std::string("\xC0\x07\x03\x04", 4), 2, {3, 4}},
        {"high values only as runs", std::string("\xC1\xFF\xC2\xC0", 4), 3, {255, 192, 192}},
        {"the longest run is 63", std::string("\xFF\x2A\x01", 3), 64, [] {
             std::vector<uint8_t> v(63, 42);
             v.push_back(1);
             return v;
         }()},
        {"a run crossing the end is cut", std::string("\x07\xC5\x08", 3), 3, {7, 8, 8}},
        {"bytes after the last pixel are not read as pixels", std::string("\x01\x02\xC5", 3), 2, {1, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Decode(c.data, c.size), c.pixels) << c.what;
}

TEST(Pcx, PaletteGoesToTheDacAsSixBits)
{
    Test_boot();
    std::string palette(768, '\0');
    // The palette's 8-bit values go to the DAC shifted right by two: 255 -> 63, 3 -> 0, 4 -> 1,
    // 130 -> 32, 200 -> 50.
    palette[0] = char(255), palette[1] = 3, palette[2] = 4;       // 255 -> 63, 3 -> 0, 4 -> 1
    palette[3 * 9] = char(130), palette[3 * 9 + 1] = char(200);   // 130 -> 32, 200 -> 50
    UseArchive({{"p.pcx", PcxEntry("\x01\x02", true, palette)}});

    Palette before;
    Pal_read(before);
    // The pixels are freed at once, because this check looks only at the DAC.
    free(Pcx_loadNoPalette("p.pcx", 2, archiveData));
    Palette after;
    Pal_read(after);
    EXPECT_EQ(memcmp(before, after, 768), 0) << "the no-palette decoder touched the DAC";

    free(Pcx_load("p.pcx", 2, archiveData));
    Pal_read(after);
    EXPECT_EQ(after[0], 63);
    EXPECT_EQ(after[1], 0);
    EXPECT_EQ(after[2], 1);
    EXPECT_EQ(after[27], 32);
    EXPECT_EQ(after[28], 50);
}

TEST(Pcx, PaletteMarkerIsNotNeededAndFirstRecordWins)
{
    // Both records are named p.pcx. The first has no 0x0C marker, yet its pixels 0x11 0x12 come
    // back, so the first record is the one used.
    UseArchive({{"p.pcx", PcxEntry("\x11\x12", false)}, {"p.pcx", PcxEntry("\x21\x22")}});
    uint8_t *pixels = Pcx_loadNoPalette("p.pcx", 2, archiveData);
    EXPECT_EQ(pixels[0], 0x11);
    EXPECT_EQ(pixels[1], 0x12);
    free(pixels);
}

// A damaged or missing picture ends the program with status 2 and one line
// that names the entry, without reading outside it (the fuzz target and the
// sanitizers watch the reads).
TEST(Pcx, DamagedPicturesEndTheProgram)
{
    Test_boot();
    struct Case {
        const char *what;
        std::string entry;
        const char *name;
    };
    // 128 header bytes, 767 literal pixels, then 0xC5 as the entry's last byte, with no value byte
    // after it.
    std::string runAtEnd = std::string(128, '\0') + std::string(767, '\x01') + "\xC5";
    const Case cases[] = {
        {"shorter than header and palette", std::string(128 + 767, '\x01'), "short.pcx"},
        {"empty", "", "short.pcx"},
        {"pixel data end early", PcxEntry("\x01\x02"), "few.pcx"},
        {"a run count is the last byte", runAtEnd, "cut.pcx"},
    };
    for (const Case &c : cases) {
        UseArchive({{c.name, c.entry}});
        // Each case runs in a child process, so its exit with status 2 ends only the child. The
        // child's output must quote the entry's name on exactly one line.
        ChildResult r = Test_runChild([&] { Pcx_load(c.name, 65536, archiveData); });
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_NE(r.out.find(std::string("\"") + c.name + "\""), std::string::npos) << c.what << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what;
    }
    UseArchive({{"p.pcx", PcxEntry("\x01")}});
    // The archive holds only p.pcx, so this name is not found; the failure still ends with status
    // 2 and quotes the name asked for.
    ChildResult r = Test_runChild([&] { Pcx_loadNoPalette("absent.pcx", 1, archiveData); });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("\"absent.pcx\""), std::string::npos) << r.out;
}
