// See shown.h.
#include "shown.h"

#include <cstring>

// When the copy is stale, its size differs or the DAC differs, every row is copied unchecked;
// otherwise rows are compared until one differs, and from it on each is copied without comparing.
// The DAC copy is then refreshed and stale cleared.
bool Shown_update(ShownScreen *shown, const VpcDisplay &d)
{
    size_t rowBytes = size_t(d.width), size = rowBytes * d.height;
    bool changed = shown->stale || shown->screen.size() != size || memcmp(shown->dac, vpcDac, 768) != 0;
    shown->screen.resize(size);
    for (int y = 0; y < d.height; y++) {
        const uint8_t *row = d.pixels + size_t(y) * d.pitch;
        uint8_t *copy = shown->screen.data() + y * rowBytes;
        if (changed || memcmp(copy, row, rowBytes) != 0) {
            memcpy(copy, row, rowBytes);
            changed = true;
        }
    }
    memcpy(shown->dac, vpcDac, 768);
    shown->stale = false;
    return changed;
}
