// See pcx.h. Every read is bounded by the entry, so a damaged picture ends
// the program with a message instead of reading past it.
#include "pcx.h"
#include "archive.h"
#include "display/palette.h"
#include "sys/fatal.h"

#include <cstdio>
#include <cstdlib>

enum { PCX_HEADER = 128, PCX_PALETTE = 768 };

[[noreturn]] static void Fail(const char *name, const char *what)
{
    printf("Something is wrong. Picture \"%s\" %s\n", name, what);
    Sys_quit(2);
}

// The entry's bytes, checked to hold at least a header and a palette.
static const uint8_t *FindEntry(const char *name, const uint8_t *data, int32_t *length)
{
    const ArchiveEntry *e = Archive_find(name);
    if (!e)
        Fail(name, "is not in the data file");
    if (e->length < PCX_HEADER + PCX_PALETTE)
        Fail(name, "is too short to be a picture");
    *length = e->length;
    return data + e->offset;
}

// Run-length decoding from byte 128: bytes 192..255 are a count (low six
// bits) followed by the value; other bytes are literal pixels. A run that
// would pass the end of the picture is cut there.
bool Pcx_decode(const uint8_t *entry, int32_t length, uint8_t *out, int32_t size)
{
    int32_t pos = PCX_HEADER;
    int32_t count = 0;
    while (count < size) {
        if (pos >= length)
            return false;
        uint8_t b = entry[pos++];
        if ((b & 0xC0) != 0xC0) {
            out[count++] = b;
            continue;
        }
        if (pos >= length)
            return false;
        uint8_t v = entry[pos++];
        for (int n = b & 0x3F; n > 0 && count < size; n--)
            out[count++] = v;
    }
    return true;
}

static uint8_t *Load(const char *name, int32_t size, const uint8_t *data, bool setPalette)
{
    uint8_t *out = (uint8_t *)malloc(size_t(size > 0 ? size : 1));
    if (!out)
        Fail(name, "does not fit in memory");
    int32_t length;
    const uint8_t *entry = FindEntry(name, data, &length);
    if (setPalette) {
        // File colours are 8-bit; the DAC keeps the top six bits.
        const uint8_t *pal = entry + length - PCX_PALETTE;
        for (int i = 0; i < 256; i++)
            Pal_setEntry(i, pal[i * 3] >> 2, pal[i * 3 + 1] >> 2, pal[i * 3 + 2] >> 2);
    }
    if (!Pcx_decode(entry, length, out, size))
        Fail(name, "ends before all its pixels");
    return out;
}

uint8_t *Pcx_load(const char *name, int32_t size, const uint8_t *data)
{
    return Load(name, size, data, true);
}

uint8_t *Pcx_loadNoPalette(const char *name, int32_t size, const uint8_t *data)
{
    return Load(name, size, data, false);
}
