// The contact sheet: every generated picture, through its own palette as the
// DAC shows it, in a grid with its name underneath, written as one PNG.
#include "pictures.h"
#include "type.h"

#include <cstdio>
#include <png.h>

// Each cell is 330 x 272. A 320-wide picture, or a 640 x 480 screen halved to 320 x 240, fits with
// 5 pixels spare each side. That leaves room below it for the 18-pixel label strip.
constexpr int CELL_W = 330, CELL_H = 272, COLUMNS = 6, LABEL_H = 18;

bool Pictures_writeSheet(const std::vector<Indexed> &pictures, const std::string &pngPath)
{
    // Rounds up, so 13 pictures give (13 + 5) / 6 = 3 rows and the last row is part filled. The
    // sheet starts dark grey (24).
    int rows = (int(pictures.size()) + COLUMNS - 1) / COLUMNS;
    int width = CELL_W * COLUMNS, height = CELL_H * rows;
    std::vector<uint8_t> rgb(size_t(width) * height * 3, 24);
    Mask labels = Mask_make(width, height);
    for (size_t n = 0; n < pictures.size(); n++) {
        const Indexed &p = pictures[n];
        int cx = int(n % COLUMNS) * CELL_W, cy = int(n / COLUMNS) * CELL_H;
        int step = p.width > 320 ? 2 : 1;  // 640 x 480 screens at half size
        int w = p.width / step, h = p.height / step;
        // Centres the picture across the cell and vertically in the space above the label strip. A
        // 320 x 200 picture lands at cx + 5, cy + 4 + (272 - 18 - 4 - 200) / 2 = cy + 29.
        int ox = cx + (CELL_W - w) / 2, oy = cy + 4 + (CELL_H - LABEL_H - 4 - h) / 2;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint8_t k = p.pixels[size_t(y * step) * p.width + x * step];
                uint8_t *d = &rgb[(size_t(oy + y) * width + ox + x) * 3];
                // Keeps the top 6 bits of each palette byte and stretches 0..63 to 0..255. So 255
                // gives 63 and then 255, and 128 gives 32 and then 129.
                for (int c = 0; c < 3; c++)
                    d[c] = uint8_t((p.palette[k * 3 + c] >> 2) * 255 / 63);
            }
        // Labels go into one coverage mask the size of the sheet, with the baseline 5 pixels above
        // the cell's bottom. They are blended in afterwards.
        Type_drawCentred(&labels, {TYPE_SANS, 13}, cx + CELL_W / 2.0f, cy + CELL_H - 5.0f, p.name);
    }
    // The mask holds one value per sheet pixel, so index i matches rgb pixel i. Coverage pulls
    // each channel towards 230.
    for (size_t i = 0; i < labels.values.size(); i++)
        for (int c = 0; c < 3; c++)
            rgb[i * 3 + c] = uint8_t(Mix(rgb[i * 3 + c], 230, labels.values[i]));

    FILE *f = fopen(pngPath.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "aubade-content: cannot write %s\n", pngPath.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error from the calls below. The file is closed and false
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        fprintf(stderr, "aubade-content: cannot write %s\n", pngPath.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, &rgb[size_t(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing close counts as a failed write.
    return fclose(f) == 0;
}
