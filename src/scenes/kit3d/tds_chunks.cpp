// Bounded little-endian reads over a 3DS file in memory.
#include "scenes/kit3d/tds_chunks.h"

#include <cmath>
#include <cstring>

// Writes the reason only while this cursor is still ok, so each cursor records at most one reason.
// A parent that fails after one of its child cursors writes its own, broader reason over the
// child's. Moving pos to end makes every later read on this cursor see no bytes left.
bool Tds_fail(TdsCursor *c, const char *reason)
{
    if (c->ok && c->error)
        *c->error = reason;
    c->ok = false;
    c->pos = c->end;
    return false;
}

// Reports zero once the cursor has failed, so each bounded read below fails through this one
// check.
size_t Tds_left(const TdsCursor *c) { return c->ok && c->pos < c->end ? c->end - c->pos : 0; }

uint16_t Tds_u16(TdsCursor *c)
{
    if (Tds_left(c) < 2) {
        Tds_fail(c, "value past the end of its chunk");
        return 0;
    }
    const uint8_t *p = c->data + c->pos;
    c->pos += 2;
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    return (uint16_t)(p[0] | p[1] << 8);
}

uint32_t Tds_u32(TdsCursor *c)
{
    if (Tds_left(c) < 4) {
        Tds_fail(c, "value past the end of its chunk");
        return 0;
    }
    const uint8_t *p = c->data + c->pos;
    c->pos += 4;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float Tds_float(TdsCursor *c)
{
    uint32_t bits = Tds_u32(c);
    float f;
    // memcpy reinterprets the bits as a float without breaking aliasing rules. If Tds_u32 already
    // failed, bits is 0 and gives 0.0f, which is finite, so no second reason is recorded.
    std::memcpy(&f, &bits, 4);
    if (!std::isfinite(f)) {
        Tds_fail(c, "number that is not finite");
        return 0;
    }
    return f;
}

std::string Tds_name(TdsCursor *c)
{
    size_t n = Tds_left(c);
    // The search stops at the chunk end; with no bytes left, or a failed cursor, there is nothing
    // to search and the read fails.
    const void *zero = n ? std::memchr(c->data + c->pos, 0, n) : nullptr;
    if (!zero) {
        Tds_fail(c, "name without its terminating zero");
        return {};
    }
    std::string s((const char *)c->data + c->pos, (const uint8_t *)zero - (c->data + c->pos));
    // Steps over the terminator too: "Box" followed by its zero moves pos by 4.
    c->pos += s.size() + 1;
    return s;
}

bool Tds_nextChunk(TdsCursor *c, TdsChunk *chunk)
{
    // Six bytes are needed: a 2-byte id and a 4-byte length.
    if (Tds_left(c) < 6)
        return Tds_fail(c, "chunk header past the end of its parent");
    size_t start = c->pos;
    chunk->id = Tds_u16(c);
    uint32_t length = Tds_u32(c);
    if (length < 6)
        return Tds_fail(c, "chunk shorter than its header");
    // The length counts from the start of the header. With start 10 and end 20, a length of 10
    // ends exactly at 20 and passes; a length of 16 would end at 26 and fails.
    if (length > c->end - start)
        return Tds_fail(c, "chunk past the end of its parent");
    chunk->body = start + 6;
    chunk->end = start + length;
    // Moving past the whole chunk lets the caller reach the next sibling however much of the body
    // it reads.
    c->pos = chunk->end;
    return true;
}

TdsCursor Tds_inside(const TdsCursor *parent, const TdsChunk &chunk)
{
    // The child shares the data and the error string and inherits the parent's ok state.
    return {parent->data, chunk.body, chunk.end, parent->error, parent->ok};
}

bool Tds_openMain(const uint8_t *data, size_t size, std::string *error, TdsCursor *main)
{
    TdsCursor file = {data, 0, size, error, data != nullptr};
    if (!data)
        return Tds_fail(&file, "no data");
    TdsChunk chunk;
    if (!Tds_nextChunk(&file, &chunk))
        return false;
    if (chunk.id != TDS_MAIN)
        return Tds_fail(&file, "not a 3DS file");
    *main = Tds_inside(&file, chunk);
    return true;
}
