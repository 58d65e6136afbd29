// PCX decoding of arbitrary entries: every read must stay inside the entry
// and every write inside the picture, whatever the run-length data say.
#include "archive/pcx.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1 << 20))
        return 0;
    // The first two bytes choose the picture size in steps of 8 pixels, up to
    // past 640 x 480 (38400 steps); the rest is the entry, copied so that the
    // sanitizer sees its exact end.
    int32_t pixels = int32_t(data[0] | data[1] << 8) * 8;
    size_t length = size - 2;
    uint8_t *entry = (uint8_t *)malloc(length ? length : 1);
    memcpy(entry, data + 2, length);
    uint8_t *out = (uint8_t *)malloc(size_t(pixels));
    Pcx_decode(entry, int32_t(length), out, pixels);
    free(out);
    free(entry);
    return 0;
}
