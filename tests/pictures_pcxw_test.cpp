// The generator's PCX writer: the exact run-length bytes, and a round trip
// through the demo's decoder and through Pillow, an independent reader.
#include "archive/archive.h"
#include "archive/pcx.h"
#include "content/pictures/pcxw.h"
#include "testing.h"

#include <cstdlib>
#include <gtest/gtest.h>

static Indexed Picture(int width, int height, const std::vector<uint8_t> &pixels)
{
    Indexed p;
    p.width = width;
    p.height = height;
    p.pixels = pixels;
    for (int i = 0; i < 768; i++)
        p.palette[i] = uint8_t(i * 7);
    return p;
}

static std::vector<uint8_t> PixelData(const std::vector<uint8_t> &file)
{
    // Drops the 128-byte PCX header and the 769-byte tail (the 0x0C marker and 768 palette bytes),
    // leaving only the run-length pixel data; the file must be at least 897 bytes long.
    return std::vector<uint8_t>(file.begin() + 128, file.end() - 769);
}

TEST(PcxWriter, RunLengthBytes)
{
    struct Case {
        const char *what;
        int width, height;
        std::vector<uint8_t> pixels, data;
    };
    // Seventy equal pixels cannot fit one run: they become 0xFF (0xC0 | 63) then 0xC7 (0xC0 | 7),
    // both followed by the value 9.
    std::vector<uint8_t> seventy(70, 9);
    const Case cases[] = {
        {"literals stay single bytes", 4, 1, {1, 2, 191, 0}, {1, 2, 191, 0}},
        {"a repeat becomes a run", 4, 1, {5, 5, 5, 6}, {0xC3, 5, 6}},
        {"a value of 192 or more is always a run", 2, 1, {192, 255}, {0xC1, 192, 0xC1, 255}},
        {"runs hold at most 63", 70, 1, seventy, {0xFF, 9, 0xC7, 9}},
        {"runs stop at the end of a line", 2, 2, {4, 4, 4, 4}, {0xC2, 4, 0xC2, 4}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = Pcxw_encode(Picture(c.width, c.height, c.pixels));
        EXPECT_EQ(PixelData(file), c.data) << c.what;
        // Each case also checks fixed header fields: the marker byte before the palette, the 0x0A
        // first byte, Xmax (little-endian, width - 1) and bytes per line (width).
        EXPECT_EQ(file[file.size() - 769], 0x0C) << c.what;
        EXPECT_EQ(file[0], 0x0A);
        EXPECT_EQ(file[8] | file[9] << 8, c.width - 1) << c.what;
        EXPECT_EQ(file[66] | file[67] << 8, c.width) << c.what;
    }
}

// A picture with every value, long runs and runs broken by lines.
static Indexed Mixed()
{
    std::vector<uint8_t> pixels(64 * 40);
    // Rows 0 to 19 give x * 4 + y, which wraps past 255 and covers every value. Odd rows from 20
    // on are 64 pixels of 250, so a run of 63 plus one more. Even rows are nine-pixel runs of 190
    // to 197, mixing values below 192 and values that must be written as runs.
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 64; x++)
            pixels[y * 64 + x] = uint8_t(y < 20 ? (x * 4 + y) : (y & 1) ? 250 : x / 9 + 190);
    return Picture(64, 40, pixels);
}

TEST(PcxWriter, RoundTripThroughTheDecoder)
{
    Indexed p = Mixed();
    std::vector<uint8_t> file = Pcxw_encode(p);
    ScratchDir dir;
    // The encoded file becomes entry "m.pcx" of an archive on disk. The global archiveData and its
    // directory must be set up before Pcx_loadNoPalette can find the entry.
    Test_writeFile(dir.file("a.imc"), Test_makeArchive({{"m.pcx", std::string(file.begin(), file.end())}}));
    archiveData = Archive_load(dir.file("a.imc").c_str());
    Archive_buildDirectory(archiveData);
    uint8_t *pixels = Pcx_loadNoPalette("m.pcx", 64 * 40, archiveData);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 64 * 40), p.pixels);
    // The decoder's buffer is released with free once the pixels are compared.
    free(pixels);
}

TEST(PcxWriter, PillowReadsTheSamePixelsAndPalette)
{
    Indexed p = Mixed();
    std::vector<uint8_t> file = Pcxw_encode(p);
    ScratchDir dir;
    Test_writeFile(dir.file("m.pcx"), std::string(file.begin(), file.end()));
    ChildResult r = Test_runCommand(
        {"/usr/bin/python3", "-c",
         "from PIL import Image\n"
         "im = Image.open('m.pcx')\n"
         "open('pixels', 'wb').write(im.tobytes())\n"
         "open('palette', 'wb').write(bytes(im.getpalette()[:768]))\n"
         "print(im.size[0], im.size[1], im.mode)\n"},
        dir.path);
    // An ASSERT, so a missing python3 or Pillow stops the test before it reads files that were
    // never written.
    ASSERT_EQ(r.status, 0) << r.err;
    // Mode "P" means Pillow read it as a paletted image of the right size.
    EXPECT_EQ(r.out, "64 40 P\n");
    std::string pixels = Test_readFile(dir.file("pixels"));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.end()), p.pixels);
    EXPECT_EQ(Test_readFile(dir.file("palette")), std::string((const char *)p.palette, 768));
}
