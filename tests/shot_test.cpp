// Screenshots: names that never overwrite, the sharp 4:3 copy, and the keys
// that take them without the program ever seeing a keystroke.
#include "display/host/host.h"
#include "display/host/shot.h"
#include "display/host/vpc.h"
#include "display/video.h"
#include "testing.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

// A PNG file's pixels as 0x00RRGGBB; empty when it cannot be read.
static std::vector<uint32_t> ReadPng(const std::string &path, int *width, int *height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    *width = int(image.width);
    *height = int(image.height);
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint32_t(rgb[i * 3]) << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    return pixels;
}

TEST(Shot, NumbersSkipEveryNameThatIsTaken)
{
    ScratchDir dir;
    // Files of earlier shots, and of other programs, are never written over:
    // a number is used only when neither of its two names exists.
    Test_writeFile(dir.file("aubade-0001.png"), "keep 1");
    Test_writeFile(dir.file("aubade-0002-1440x1080.png"), "keep 2");
    Test_writeFile(dir.file("aubade-0004.png"), "keep 4");
    std::vector<uint32_t> screen(320 * 200, 0x123456), large(SHOT_WIDTH * SHOT_HEIGHT, 0x123456);
    EXPECT_EQ(Shot_save(dir.path, screen.data(), 320, 200, large.data()), 3);
    EXPECT_EQ(Shot_save(dir.path, screen.data(), 320, 200, large.data()), 5);
    EXPECT_EQ(Test_readFile(dir.file("aubade-0001.png")), "keep 1");
    EXPECT_EQ(Test_readFile(dir.file("aubade-0002-1440x1080.png")), "keep 2");
    EXPECT_EQ(Test_readFile(dir.file("aubade-0004.png")), "keep 4");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"aubade-0001.png", "aubade-0002-1440x1080.png",
                                                    "aubade-0003-1440x1080.png", "aubade-0003.png",
                                                    "aubade-0004.png", "aubade-0005-1440x1080.png",
                                                    "aubade-0005.png"}));
    int w = 0, h = 0;
    EXPECT_EQ(ReadPng(dir.file("aubade-0003.png"), &w, &h).at(0), 0x123456u);
    EXPECT_EQ(w * 1000 + h, 320 * 1000 + 200);
    ReadPng(dir.file("aubade-0003-1440x1080.png"), &w, &h);
    EXPECT_EQ(w * 10000 + h, 1440 * 10000 + 1080);
}

TEST(Shot, LinksAreNeverFollowedAndFailuresLeaveNothing)
{
    ScratchDir dir;
    // A link planted under the next name is a taken name, not a way to write elsewhere.
    ASSERT_EQ(symlink(dir.file("elsewhere.png").c_str(), dir.file("aubade-0001.png").c_str()), 0);
    std::vector<uint32_t> screen(320 * 200), large(SHOT_WIDTH * SHOT_HEIGHT);
    EXPECT_EQ(Shot_save(dir.path, screen.data(), 320, 200, large.data()), 2);
    EXPECT_EQ(Shot_save(dir.file("missing"), screen.data(), 320, 200, large.data()), -1);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"aubade-0001.png", "aubade-0002-1440x1080.png", "aubade-0002.png"}));
}

TEST(Shot, SharpScalingKeepsPixelsWholeAndBlendsOnlyTheirBorders)
{
    // Two columns, black and white, 2 x 1 pixels blown up to 5 x 2: the
    // middle output column straddles both and is the only grey one.
    const uint32_t source[2] = {0x000000, 0xFFFFFF};
    uint32_t out[10];
    Shot_scaleSharp(source, 2, 1, out, 5, 2);
    const uint32_t expected[10] = {0x000000, 0x000000, 0x808080, 0xFFFFFF, 0xFFFFFF,
                                   0x000000, 0x000000, 0x808080, 0xFFFFFF, 0xFFFFFF};
    EXPECT_EQ(std::vector<uint32_t>(out, out + 10), std::vector<uint32_t>(expected, expected + 10));

    // 320 x 200 to 1440 x 1080: every output pixel that lies inside one
    // screen pixel has exactly its colour, channels kept apart.
    std::vector<uint32_t> screen(320 * 200), large(SHOT_WIDTH * SHOT_HEIGHT);
    for (int i = 0; i < 320 * 200; i++)
        screen[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    Shot_scaleSharp(screen.data(), 320, 200, large.data(), SHOT_WIDTH, SHOT_HEIGHT);
    int whole = 0;
    for (int y = 0; y < SHOT_HEIGHT; y++)
        for (int x = 0; x < SHOT_WIDTH; x++) {
            int sx = x * 320 / SHOT_WIDTH, sy = y * 200 / SHOT_HEIGHT;
            bool inside = (x + 1) * 320 / SHOT_WIDTH == sx || (x + 1) * 320 % SHOT_WIDTH == 0;
            inside = inside && ((y + 1) * 200 / SHOT_HEIGHT == sy || (y + 1) * 200 % SHOT_HEIGHT == 0);
            if (!inside)
                continue;
            whole++;
            ASSERT_EQ(large[size_t(y) * SHOT_WIDTH + x], screen[size_t(sy) * 320 + sx]) << x << "," << y;
        }
    EXPECT_GT(whole, SHOT_WIDTH * SHOT_HEIGHT * 6 / 10);
}

// In a child: a window on SDL's dummy driver showing mode 13h with a test
// pattern, these keys pressed, then the key test; prints what came of it.
static ChildResult PressKeys(const std::string &dir, const char *scale,
                             const std::vector<std::pair<SDL_Keycode, Uint16>> &keys)
{
    return Test_runChild([&] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("AUBADE_CLOCK", "virtual", 1);
        setenv("AUBADE_VIDEO", "window", 1);
        setenv("AUBADE_SCALE", scale, 1);
        setenv("AUBADE_TRACE", (dir + "/trace.txt").c_str(), 1);
        unsetenv("AUBADE_KEY_AT");
        if (chdir(dir.c_str()) != 0)
            exit(3);
        Host_init();
        Video_setVgaMode();
        for (int i = 0; i < 64000; i++)
            vgaScreen[i] = uint8_t(i / 320 % 2 ? 2 : 1);  // lines alternate in colour
        Vpc_outb(0x3C8, 1);
        for (uint8_t v : {63, 0, 0, 0, 0, 63})
            Vpc_outb(0x3C9, v);
        for (auto [key, mod] : keys) {
            SDL_Event e = {};
            e.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = key;
            e.key.keysym.mod = mod;
            SDL_PushEvent(&e);
        }
        printf("key %d\n", Host_keyTest() ? 1 : 0);
        Host_shutdown();
    });
}

TEST(Shot, HostKeysNeverReachTheProgram)
{
    struct Case {
        const char *what;
        SDL_Keycode key;
        Uint16 mod;
        bool keystroke;
        int shots;
    } cases[] = {
        {"F12", SDLK_F12, KMOD_NONE, false, 1},
        {"Shift+F12", SDLK_F12, KMOD_LSHIFT, false, 1},
        {"Ctrl+F5", SDLK_F5, KMOD_RCTRL, false, 1},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, false, 0},
        {"Ctrl alone", SDLK_LCTRL, KMOD_LCTRL, false, 0},
        {"F5 alone", SDLK_F5, KMOD_NONE, true, 0},
        {"Space", SDLK_SPACE, KMOD_NONE, true, 0},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        ChildResult r = PressKeys(dir.path, "sharp", {{c.key, c.mod}});
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(r.out, c.keystroke ? "key 1\n" : "key 0\n") << c.what;
        std::string trace = Test_readFile(dir.file("trace.txt"));
        EXPECT_EQ(trace.find(" key\n") != std::string::npos, c.keystroke) << c.what << trace;
        std::vector<std::string> files = dir.list();
        int pngs = int(std::count_if(files.begin(), files.end(), [](const std::string &f) {
            return f.size() > 4 && f.compare(f.size() - 4, 4, ".png") == 0;
        }));
        EXPECT_EQ(pngs, c.shots * 2) << c.what;
        if (c.shots) {
            // The terminal is told where both files went.
            EXPECT_NE(r.err.find(dir.path + "/aubade-0001.png (320 x 200)"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(dir.path + "/aubade-0001-1440x1080.png"), std::string::npos) << r.err;
        }
    }
}

TEST(Shot, ScreenshotsShowTheScreenAndTheCrtLook)
{
    ScratchDir plain, crt;
    ASSERT_EQ(PressKeys(plain.path, "sharp", {{SDLK_F12, KMOD_NONE}}).status, 0);
    ASSERT_EQ(PressKeys(crt.path, "crt", {{SDLK_F12, KMOD_NONE}}).status, 0);
    int w = 0, h = 0;
    std::vector<uint32_t> small = ReadPng(plain.file("aubade-0001.png"), &w, &h);
    ASSERT_EQ(small.size(), 320u * 200);
    EXPECT_EQ(small[0], 0xFF0000u);        // line 0: colour 1, red
    EXPECT_EQ(small[320 * 1], 0x0000FFu);  // line 1: colour 2, blue

    // Sharp: line 0 covers output rows 0-5 whole. CRT: the same rows, but the
    // band of each screen line ends in a darker gap.
    std::vector<uint32_t> sharp = ReadPng(plain.file("aubade-0001-1440x1080.png"), &w, &h);
    std::vector<uint32_t> look = ReadPng(crt.file("aubade-0001-1440x1080.png"), &w, &h);
    ASSERT_EQ(sharp.size(), size_t(SHOT_WIDTH) * SHOT_HEIGHT);
    ASSERT_EQ(look.size(), size_t(SHOT_WIDTH) * SHOT_HEIGHT);
    auto red = [&](const std::vector<uint32_t> &p, int y) { return int(p[size_t(y) * SHOT_WIDTH + 700] >> 16); };
    for (int y = 0; y < 5; y++)
        EXPECT_EQ(red(sharp, y), 255) << y;
    EXPECT_GT(red(look, 1), 200);
    EXPECT_LT(red(look, 4), red(look, 1) * 3 / 4);  // the gap below line 0
    EXPECT_GT(red(look, 11), 200);                  // line 2, red and lit again
}
