// See crt.h.
#include "crt.h"

#include <algorithm>

int Crt_rowsPerLine(int outputHeight, int screenHeight)
{
    int rows = (outputHeight + screenHeight - 1) / screenHeight;
    return std::clamp(rows, CRT_MIN_ROWS, CRT_MAX_ROWS);
}

int Crt_rowLevel(int row, int rowsPerLine)
{
    // The last row of the band is the gap between lines; on tall bands the
    // beam also fades into it over the row before.
    if (row == rowsPerLine - 1)
        return 112;
    if (row == rowsPerLine - 2 && rowsPerLine >= 4)
        return 208;
    return 256;
}

// Scales the three channels of a pixel by level/256 at once: red and blue
// travel together in one word, green in another, with room between them.
static inline uint32_t Dim(uint32_t c, uint32_t level)
{
    uint32_t rb = ((c & 0xFF00FF) * level >> 8) & 0xFF00FF;
    uint32_t g = ((c & 0x00FF00) * level >> 8) & 0x00FF00;
    return rb | g;
}

void Crt_expand(const uint32_t *screen, int width, int height, int rowsPerLine, uint32_t *out)
{
    uint32_t levels[CRT_MAX_ROWS];
    for (int r = 0; r < rowsPerLine; r++)
        levels[r] = uint32_t(Crt_rowLevel(r, rowsPerLine));
    for (int y = 0; y < height; y++) {
        const uint32_t *line = screen + size_t(y) * width;
        uint32_t *lit = out + size_t(y) * rowsPerLine * width;
        // The glow: three quarters of the pixel and an eighth of each neighbour.
        for (int x = 0; x < width; x++) {
            uint32_t c = line[x], l = line[x > 0 ? x - 1 : x], r = line[x + 1 < width ? x + 1 : x];
            uint32_t rb = ((c & 0xFF00FF) * 6 + (l & 0xFF00FF) + (r & 0xFF00FF)) >> 3 & 0xFF00FF;
            uint32_t g = ((c & 0x00FF00) * 6 + (l & 0x00FF00) + (r & 0x00FF00)) >> 3 & 0x00FF00;
            lit[x] = rb | g;
        }
        for (int r = 1; r < rowsPerLine; r++) {
            uint32_t *row = lit + size_t(r) * width;
            if (levels[r] == 256) {
                std::copy(lit, lit + width, row);
                continue;
            }
            for (int x = 0; x < width; x++)
                row[x] = Dim(lit[x], levels[r]);
        }
    }
}
