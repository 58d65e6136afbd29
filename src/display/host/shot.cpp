// See shot.h. Files are created with O_EXCL, so a name that exists, or that
// another program takes at the same moment, is never written over.
#include "shot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <vector>

constexpr int MAX_NUMBER = 99999;

struct Tap {
    int index;   // source pixel
    int weight;  // how much of it the output pixel covers, in 1/outSize source pixels
};

// The source pixels each output pixel covers along one axis. Output pixel o
// spans [o * size, (o + 1) * size) and source pixel i spans
// [i * outSize, (i + 1) * outSize), both in units of 1/outSize source pixel.
static std::vector<std::vector<Tap>> AxisTaps(int size, int outSize)
{
    std::vector<std::vector<Tap>> taps(outSize);
    for (int o = 0; o < outSize; o++) {
        int64_t from = int64_t(o) * size, to = int64_t(o + 1) * size;
        for (int64_t i = from / outSize; i * outSize < to; i++) {
            int64_t lo = std::max(from, i * outSize), hi = std::min(to, (i + 1) * outSize);
            taps[o].push_back({int(i), int(hi - lo)});
        }
    }
    return taps;
}

void Shot_scaleSharp(const uint32_t *source, int sourceWidth, int sourceHeight, uint32_t *out, int width,
                     int height)
{
    std::vector<std::vector<Tap>> xs = AxisTaps(sourceWidth, width), ys = AxisTaps(sourceHeight, height);
    int64_t total = int64_t(sourceWidth) * sourceHeight;  // the weights of one output pixel add up to this
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            int64_t sum[3] = {};
            for (const Tap &ty : ys[y])
                for (const Tap &tx : xs[x]) {
                    uint32_t c = source[size_t(ty.index) * sourceWidth + tx.index];
                    int64_t w = int64_t(ty.weight) * tx.weight;
                    sum[0] += (c >> 16 & 255) * w;
                    sum[1] += (c >> 8 & 255) * w;
                    sum[2] += (c & 255) * w;
                }
            uint32_t r = uint32_t((sum[0] + total / 2) / total), g = uint32_t((sum[1] + total / 2) / total),
                     b = uint32_t((sum[2] + total / 2) / total);
            *out++ = r << 16 | g << 8 | b;
        }
}

std::string Shot_name(int number, bool large)
{
    char name[48];
    snprintf(name, sizeof name, large ? "aubade-%04d-%dx%d.png" : "aubade-%04d.png", number, SHOT_WIDTH,
             SHOT_HEIGHT);
    return name;
}

static bool WritePng(FILE *f, const uint32_t *pixels, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(size_t(width) * 3);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t c = pixels[size_t(y) * width + x];
            row[x * 3] = uint8_t(c >> 16);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes a new file; false if it exists (errno EEXIST) or cannot be written,
// and then nothing of it is left.
static bool WriteNew(const std::string &path, const uint32_t *pixels, int width, int height)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    FILE *f = fdopen(fd, "wb");
    bool ok = f && WritePng(f, pixels, width, height);
    ok = (f ? fclose(f) == 0 : close(fd) == 0) && ok;
    if (!ok) {
        unlink(path.c_str());
        errno = EIO;
    }
    return ok;
}

int Shot_save(const std::string &dir, const uint32_t *screen, int width, int height, const uint32_t *large)
{
    for (int n = 1; n <= MAX_NUMBER; n++) {
        std::string small = dir + "/" + Shot_name(n, false), big = dir + "/" + Shot_name(n, true);
        if (access(big.c_str(), F_OK) == 0)
            continue;
        if (!WriteNew(small, screen, width, height)) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (!WriteNew(big, large, SHOT_WIDTH, SHOT_HEIGHT)) {
            // Taken meanwhile, or no room: the small one goes too.
            bool taken = errno == EEXIST;
            unlink(small.c_str());
            if (taken)
                continue;
            return -1;
        }
        return n;
    }
    return -1;
}
