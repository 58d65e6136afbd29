// See pcxw.h. Runs never cross a scan line (readers that decode line by line
// expect that) and hold at most 63 pixels; a value of 192 or more is always
// written as a run, since alone it would read as a count.
#include "pcxw.h"

static void Put16(std::vector<uint8_t> &out, int at, int v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

std::vector<uint8_t> Pcxw_encode(const Indexed &picture)
{
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version with a 256-colour palette
    out[2] = 1;     // run-length encoding
    out[3] = 8;     // bits per pixel
    Put16(out, 8, picture.width - 1);
    Put16(out, 10, picture.height - 1);
    Put16(out, 12, 72);
    Put16(out, 14, 72);
    out[65] = 1;  // planes
    Put16(out, 66, picture.width);  // bytes per line: all our widths are even
    Put16(out, 68, 1);              // colour palette
    for (int y = 0; y < picture.height; y++) {
        const uint8_t *line = picture.pixels.data() + size_t(y) * picture.width;
        for (int x = 0; x < picture.width;) {
            int n = 1;
            while (x + n < picture.width && n < 63 && line[x + n] == line[x])
                n++;
            if (n > 1 || line[x] >= 0xC0)
                out.push_back(uint8_t(0xC0 | n));
            out.push_back(line[x]);
            x += n;
        }
    }
    out.push_back(0x0C);
    out.insert(out.end(), picture.palette, picture.palette + 768);
    return out;
}
