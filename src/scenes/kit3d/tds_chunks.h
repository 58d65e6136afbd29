// Bounded reading of 3DS chunks: every read is checked against the end of
// the chunk it belongs to, so a malformed file fails instead of overrunning.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Chunk identifiers the kit reads.
enum : uint16_t {
    TDS_MAIN = 0x4D4D,
    TDS_EDITOR = 0x3D3D,
    TDS_NAMED_OBJECT = 0x4000,
    TDS_TRIANGLES = 0x4100,
    TDS_POINTS = 0x4110,
    TDS_FACES = 0x4120,
    TDS_FACE_MATERIAL = 0x4130,
    TDS_TEXTURE_COORDS = 0x4140,
    TDS_MESH_MATRIX = 0x4160,
    TDS_LIGHT = 0x4600,
    TDS_CAMERA = 0x4700,
    TDS_MATERIAL = 0xAFFF,
    TDS_MATERIAL_NAME = 0xA000,
    TDS_KEYFRAMER = 0xB000,
    TDS_OBJECT_NODE = 0xB002,
    TDS_CAMERA_NODE = 0xB003,
    TDS_TARGET_NODE = 0xB004,
    TDS_SEGMENT = 0xB008,
    TDS_KF_HEADER = 0xB00A,
    TDS_NODE_HEADER = 0xB010,
    TDS_INSTANCE_NAME = 0xB011,
    TDS_PIVOT = 0xB013,
    TDS_POSITION_TRACK = 0xB020,
    TDS_ROTATION_TRACK = 0xB021,
    TDS_SCALE_TRACK = 0xB022,
    TDS_FOV_TRACK = 0xB023,
    TDS_ROLL_TRACK = 0xB024,
    TDS_HIDE_TRACK = 0xB029,
    TDS_NODE_ID = 0xB030,
};

struct TdsCursor {
    const uint8_t *data;
    size_t pos;          // next byte to read
    size_t end;          // end of the enclosing chunk
    std::string *error;  // first failure, one line
    bool ok;
};

struct TdsChunk {
    uint16_t id;
    size_t body;  // first byte after the 6-byte header
    size_t end;   // one past the last byte
};

bool Tds_fail(TdsCursor *c, const char *reason);  // records the first reason, returns false
size_t Tds_left(const TdsCursor *c);
uint16_t Tds_u16(TdsCursor *c);
uint32_t Tds_u32(TdsCursor *c);
float Tds_float(TdsCursor *c);  // non-finite values fail
std::string Tds_name(TdsCursor *c);  // zero-terminated inside the chunk
// Reads the chunk header at c->pos (which must lie before c->end) and moves
// c->pos past the whole chunk. False for a header or length past the end.
bool Tds_nextChunk(TdsCursor *c, TdsChunk *chunk);
TdsCursor Tds_inside(const TdsCursor *parent, const TdsChunk &chunk);  // cursor over the body
// The whole file: the main chunk at offset 0.
bool Tds_openMain(const uint8_t *data, size_t size, std::string *error, TdsCursor *main);
