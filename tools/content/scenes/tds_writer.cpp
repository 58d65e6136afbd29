// 3DS chunks are written with a placeholder length that is patched once the
// chunk's contents are known.
#include "content/scenes/tds_writer.h"

#include <cstring>

// An output buffer plus a stack of open chunks; every begin needs exactly one matching end,
// innermost first.
struct TdsOut {
    std::vector<uint8_t> bytes;
    std::vector<size_t> open;  // start offsets of unfinished chunks
};

// Little-endian: the low byte first.
static void TdsWriter_u16(TdsOut *o, uint16_t v)
{
    o->bytes.push_back((uint8_t)v);
    o->bytes.push_back((uint8_t)(v >> 8));
}

static void TdsWriter_u32(TdsOut *o, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        o->bytes.push_back((uint8_t)(v >> (8 * i)));
}

// memcpy keeps the float's exact bit pattern, which is then written little-endian like any u32.
static void TdsWriter_float(TdsOut *o, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    TdsWriter_u32(o, bits);
}

// Names are written as zero-terminated strings.
static void TdsWriter_name(TdsOut *o, const std::string &s)
{
    o->bytes.insert(o->bytes.end(), s.begin(), s.end());
    o->bytes.push_back(0);
}

// A chunk header is a 2-byte id and a 4-byte length. The length is left 0 here, and the chunk's
// start offset is pushed so that end can patch it.
static void TdsWriter_begin(TdsOut *o, uint16_t id)
{
    o->open.push_back(o->bytes.size());
    TdsWriter_u16(o, id);
    TdsWriter_u32(o, 0);
}

static void TdsWriter_end(TdsOut *o)
{
    size_t start = o->open.back();
    o->open.pop_back();
    // The length counts the whole chunk including its 6-byte header, so an empty chunk is 6.
    uint32_t length = (uint32_t)(o->bytes.size() - start);
    for (int i = 0; i < 4; i++)
        o->bytes[start + 2 + i] = (uint8_t)(length >> (8 * i));
}

static void TdsWriter_mesh(TdsOut *o, const TdsMesh &m)
{
    // 0x4000 holds the name and then 0x4100, which holds the point, uv, matrix and face chunks.
    // Material groups are written inside the face chunk, and the three ends at the bottom close
    // 0x4120, 0x4100 and 0x4000, in that order.
    TdsWriter_begin(o, 0x4000);
    TdsWriter_name(o, m.name);
    TdsWriter_begin(o, 0x4100);
    TdsWriter_begin(o, 0x4110);
    TdsWriter_u16(o, (uint16_t)(m.points.size() / 3));
    for (float f : m.points)
        TdsWriter_float(o, f);
    TdsWriter_end(o);
    // A mesh with no texture coordinates gets no uv chunk.
    if (!m.uvs.empty()) {
        TdsWriter_begin(o, 0x4140);
        TdsWriter_u16(o, (uint16_t)(m.uvs.size() / 2));
        for (float f : m.uvs)
            TdsWriter_float(o, f);
        TdsWriter_end(o);
    }
    TdsWriter_begin(o, 0x4160);
    for (float f : m.matrix)
        TdsWriter_float(o, f);
    TdsWriter_end(o);
    TdsWriter_begin(o, 0x4120);
    // Point, uv, face and group counts are all written as 16-bit values.
    TdsWriter_u16(o, (uint16_t)m.faces.size());
    for (const TdsFace &f : m.faces) {
        TdsWriter_u16(o, f.a);
        TdsWriter_u16(o, f.b);
        TdsWriter_u16(o, f.c);
        TdsWriter_u16(o, 7);  // all three edges visible
    }
    for (const TdsMaterialGroup &g : m.groups) {
        TdsWriter_begin(o, 0x4130);
        TdsWriter_name(o, g.material);
        TdsWriter_u16(o, (uint16_t)g.faces.size());
        for (uint16_t f : g.faces)
            TdsWriter_u16(o, f);
        TdsWriter_end(o);
    }
    TdsWriter_end(o);
    TdsWriter_end(o);
    TdsWriter_end(o);
}

// A track: flags, two unused words, count, then frame, TCB flags, the TCB
// values that differ from their defaults, and the key's values.
static void TdsWriter_track(TdsOut *o, uint16_t id, const std::vector<TdsKey> &keys, int values)
{
    // A node without keys for this track gets no chunk at all.
    if (keys.empty())
        return;
    TdsWriter_begin(o, id);
    TdsWriter_u16(o, 0);
    TdsWriter_u32(o, 0);
    TdsWriter_u32(o, 0);
    TdsWriter_u32(o, (uint32_t)keys.size());
    for (const TdsKey &k : keys) {
        TdsWriter_u32(o, (uint32_t)k.frame);
        const float tcb[5] = {k.tension, k.continuity, k.bias, k.easeTo, k.easeFrom};
        // Bit i marks TCB value i as present, and only the nonzero ones follow. A key with all
        // zeros is just its frame, a zero flags word and its values.
        uint16_t flags = 0;
        for (int i = 0; i < 5; i++)
            if (tcb[i] != 0)
                flags |= (uint16_t)(1 << i);
        TdsWriter_u16(o, flags);
        for (int i = 0; i < 5; i++)
            if (tcb[i] != 0)
                TdsWriter_float(o, tcb[i]);
        // values is 3 for position and scale, 4 for rotation, 1 for fov and roll, and 0 for hide.
        for (int v = 0; v < values; v++)
            TdsWriter_float(o, k.value[v]);
    }
    TdsWriter_end(o);
}

static void TdsWriter_node(TdsOut *o, const TdsNode &n)
{
    // n.type is used directly as an index into this table of three chunk ids.
    static const uint16_t tags[] = {0xB002, 0xB003, 0xB004};
    TdsWriter_begin(o, tags[n.type]);
    TdsWriter_begin(o, 0xB030);
    TdsWriter_u16(o, (uint16_t)n.id);
    TdsWriter_end(o);
    TdsWriter_begin(o, 0xB010);
    TdsWriter_name(o, n.name);
    TdsWriter_u16(o, 0);
    TdsWriter_u16(o, 0);
    // A negative parent is written as 0xFFFF.
    TdsWriter_u16(o, n.parent < 0 ? 0xFFFF : (uint16_t)n.parent);
    TdsWriter_end(o);
    if (!n.instance.empty()) {
        TdsWriter_begin(o, 0xB011);
        TdsWriter_name(o, n.instance);
        TdsWriter_end(o);
    }
    // Only object nodes get a pivot chunk.
    if (n.type == TDS_NODE_OBJECT) {
        TdsWriter_begin(o, 0xB013);
        for (float f : n.pivot)
            TdsWriter_float(o, f);
        TdsWriter_end(o);
    }
    TdsWriter_track(o, 0xB020, n.position, 3);
    TdsWriter_track(o, 0xB021, n.rotation, 4);
    TdsWriter_track(o, 0xB022, n.scale, 3);
    TdsWriter_track(o, 0xB023, n.fov, 1);
    TdsWriter_track(o, 0xB024, n.roll, 1);
    if (!n.hide.empty()) {
        std::vector<TdsKey> keys;
        // Each hide frame becomes a key with no values.
        for (int f : n.hide)
            keys.push_back(TdsKey{f, {0, 0, 0, 0}});
        TdsWriter_track(o, 0xB029, keys, 0);
    }
    TdsWriter_end(o);
}

std::vector<uint8_t> TdsWriter_build(const TdsScene &scene)
{
    TdsOut o;
    // The outermost chunk: everything else nests inside it, and it is closed last.
    TdsWriter_begin(&o, 0x4D4D);
    TdsWriter_begin(&o, 0x0002);
    TdsWriter_u32(&o, 3);
    TdsWriter_end(&o);
    TdsWriter_begin(&o, 0x3D3D);
    TdsWriter_begin(&o, 0x3D3E);
    TdsWriter_u32(&o, 3);
    TdsWriter_end(&o);
    // Each distinct material name used by any mesh group is declared once, in first-seen order,
    // ahead of the meshes.
    std::vector<std::string> materials;
    for (const TdsMesh &m : scene.meshes)
        for (const TdsMaterialGroup &g : m.groups) {
            bool known = false;
            for (const std::string &s : materials)
                known = known || s == g.material;
            if (!known)
                materials.push_back(g.material);
        }
    for (const std::string &name : materials) {
        TdsWriter_begin(&o, 0xAFFF);
        TdsWriter_begin(&o, 0xA000);
        TdsWriter_name(&o, name);
        TdsWriter_end(&o);
        TdsWriter_end(&o);
    }
    TdsWriter_begin(&o, 0x0100);
    TdsWriter_float(&o, 1.0f);
    TdsWriter_end(&o);
    for (const TdsMesh &m : scene.meshes)
        TdsWriter_mesh(&o, m);
    for (const TdsLight &l : scene.lights) {
        TdsWriter_begin(&o, 0x4000);
        TdsWriter_name(&o, l.name);
        // The colour chunk nests inside the light chunk after the position, so the three ends
        // close the colour, the light and the object.
        TdsWriter_begin(&o, 0x4600);
        for (float f : l.position)
            TdsWriter_float(&o, f);
        TdsWriter_begin(&o, 0x0010);
        for (float f : l.colour)
            TdsWriter_float(&o, f);
        TdsWriter_end(&o);
        TdsWriter_end(&o);
        TdsWriter_end(&o);
    }
    for (const TdsCamera &c : scene.cameras) {
        TdsWriter_begin(&o, 0x4000);
        TdsWriter_name(&o, c.name);
        // Position, target, roll and lens follow each other in one chunk.
        TdsWriter_begin(&o, 0x4700);
        for (float f : c.position)
            TdsWriter_float(&o, f);
        for (float f : c.target)
            TdsWriter_float(&o, f);
        TdsWriter_float(&o, c.roll);
        TdsWriter_float(&o, c.lens);
        TdsWriter_end(&o);
        TdsWriter_end(&o);
    }
    // Closes 0x3D3D; the keyframer chunk 0xB000 follows it inside 0x4D4D.
    TdsWriter_end(&o);

    TdsWriter_begin(&o, 0xB000);
    TdsWriter_begin(&o, 0xB00A);
    // The header is a 16-bit 5, a name and the frame count; the next chunk gives the frame range 0
    // to frames.
    TdsWriter_u16(&o, 5);
    TdsWriter_name(&o, "AUBADE");
    TdsWriter_u32(&o, (uint32_t)scene.frames);
    TdsWriter_end(&o);
    TdsWriter_begin(&o, 0xB008);
    TdsWriter_u32(&o, 0);
    TdsWriter_u32(&o, (uint32_t)scene.frames);
    TdsWriter_end(&o);
    for (const TdsNode &n : scene.nodes)
        TdsWriter_node(&o, n);
    // These two ends close 0xB000 and 0x4D4D, leaving o.open empty.
    TdsWriter_end(&o);
    TdsWriter_end(&o);
    return o.bytes;
}
