// PNG output through libpng, and the frame scaler to the screen's real shape.
#include "record.h"

#include <cstdio>
#include <cstring>
#include <png.h>

bool Png_write(const std::string &path, const RgbImage &image)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; y++)
        png_write_row(png, const_cast<png_bytep>(&image.rgb[size_t(y) * image.width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

RgbImage Record_toAspect(const uint32_t *pixels, int width, int height)
{
    // Every screen fills a 4:3 frame: 320 x 200 has tall pixels, 640 x 480 square ones.
    RgbImage out = {640, 480, {}};
    Record_scaleNearest(pixels, width, height, &out);
    return out;
}

void Record_scaleNearest(const uint32_t *pixels, int width, int height, RgbImage *out)
{
    // Output rows that come from the same screen line are copies of the first.
    static std::vector<int> columns;  // screen column of each output column; kept between frames
    columns.resize(size_t(out->width));
    for (int x = 0; x < out->width; x++)
        columns[x] = int(int64_t(x) * width / out->width);
    size_t rowBytes = size_t(out->width) * 3;
    out->rgb.resize(rowBytes * out->height);
    int lastLine = -1;
    for (int y = 0; y < out->height; y++) {
        uint8_t *p = &out->rgb[rowBytes * y];
        int line = int(int64_t(y) * height / out->height);
        if (line == lastLine) {
            memcpy(p, p - rowBytes, rowBytes);
            continue;
        }
        lastLine = line;
        const uint32_t *row = pixels + size_t(line) * width;
        for (int x = 0; x < out->width; x++) {
            uint32_t c = row[columns[x]];
            *p++ = uint8_t(c >> 16);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c);
        }
    }
}
