// 3ds-render FILE.3ds T OUT.png [--frames N]: the scene at keyframer time T
// through its own camera, 320 x 200, written as a palette PNG (the pixels
// are the frame's palette indices, the palette the world's colours). With
// --frames N it draws the N frames T, T + 1, ..., prints the median CPU time
// of one frame as "ms_per_frame X" and writes the last frame.
#include "preview.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <png.h>
#include <vector>

// The upper bound for --frames. It also bounds how many timings the times vector holds.
static constexpr int FRAMES_MAX = 1000000;

// Exit code 2 marks bad arguments. Failures to read the scene or write the picture return 1
// instead.
static int Render_usage(const char *problem)
{
    std::fprintf(stderr, "3ds-render: %s\nusage: 3ds-render FILE.3ds T OUT.png [--frames N]\n", problem);
    return 2;
}

// Appends the whole file to *bytes in 64 KiB blocks. Returns false if the file cannot be opened or
// a read error occurs; an empty file gives true with nothing appended.
static bool Render_readFile(const char *path, std::vector<uint8_t> *bytes)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        bytes->insert(bytes->end(), block, block + got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// 6-bit palette values widened to 8 bits the way the screen shows them.
static bool Render_writePng(const char *path, const uint8_t *frame, const uint8_t palette[768])
{
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this point. The structures are then freed, the
    // partial file removed and false returned; a failed create lands here too, because info is
    // null.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        std::remove(path);
        return false;
    }
    png_color colours[256];
    for (int i = 0; i < 256; i++) {
        const uint8_t *c = palette + 3 * i;
        // c << 2 | c >> 4 copies the top two bits into the bottom. So 63 becomes 252 | 3 = 255, 32
        // becomes 128 | 2 = 130, and 0 stays 0.
        colours[i] = {png_byte(c[0] << 2 | c[0] >> 4), png_byte(c[1] << 2 | c[1] >> 4),
                      png_byte(c[2] << 2 | c[2] >> 4)};
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, PREVIEW_WIDTH, PREVIEW_HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < PREVIEW_HEIGHT; y++)
        png_write_row(png, const_cast<png_bytep>(frame + y * PREVIEW_WIDTH));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing close can mean buffered rows never reached the file, so the file is removed.
    if (std::fclose(f) != 0) {
        std::remove(path);
        return false;
    }
    return true;
}

// Measures CPU time of the calling thread in milliseconds, so time the thread spends descheduled
// is not counted.
static double Render_cpuMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

int main(int argc, char **argv)
{
    // Four arguments is the plain form and six adds --frames N; five is rejected.
    if (argc != 4 && argc != 6)
        return Render_usage("expected a scene file, a time and an output file");
    char *end;
    // errno is cleared so that only a range error from this strtof call is caught.
    errno = 0;
    float t = std::strtof(argv[2], &end);
    if (end == argv[2] || *end || errno || !std::isfinite(t) || t < 0)
        return Render_usage("the time must be a number of frames, 0 or more");
    long frames = 1;
    bool timed = argc == 6;
    if (timed) {
        if (std::string(argv[4]) != "--frames")
            return Render_usage("unknown option");
        errno = 0;
        frames = std::strtol(argv[5], &end, 10);
        if (end == argv[5] || *end || errno || frames < 1 || frames > FRAMES_MAX)
            return Render_usage("--frames takes a whole number from 1 to 1000000");
    }
    std::vector<uint8_t> bytes;
    if (!Render_readFile(argv[1], &bytes)) {
        std::fprintf(stderr, "3ds-render: %s: cannot read the file\n", argv[1]);
        return 1;
    }
    PreviewScene scene = {};
    std::string error;
    if (Preview_load(&scene, bytes.data(), bytes.size(), &error) != 0) {
        std::fprintf(stderr, "3ds-render: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> frame(PREVIEW_WIDTH * PREVIEW_HEIGHT);
    std::vector<double> times;
    // Frame i is drawn at time t + i and timed on its own. Only the last frame stays in the buffer
    // for the PNG.
    for (long i = 0; i < frames; i++) {
        double start = Render_cpuMilliseconds();
        Preview_render(&scene, t + float(i), frame.data());
        times.push_back(Render_cpuMilliseconds() - start);
    }
    // The palette is read while the world still exists, before Preview_free releases it.
    bool written = Render_writePng(argv[3], frame.data(), scene.world->palette);
    Preview_free(&scene);
    if (!written) {
        std::fprintf(stderr, "3ds-render: %s: cannot write the picture\n", argv[3]);
        return 1;
    }
    if (timed) {
        // nth_element places only the middle element. For an even count this is the upper of the
        // two middle times; with 4 frames it is the third smallest.
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        std::printf("ms_per_frame %.4f\n", times[times.size() / 2]);
    }
    return 0;
}
