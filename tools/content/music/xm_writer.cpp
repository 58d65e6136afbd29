#include "content/music/xm_writer.h"


static void Put8(std::vector<uint8_t> &out, int v) { out.push_back(uint8_t(v)); }

static void Put16(std::vector<uint8_t> &out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

static void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Text fields are padded with spaces, as FastTracker 2 itself writes them.
static void PutText(std::vector<uint8_t> &out, const std::string &s, size_t size, char pad)
{
    for (size_t i = 0; i < size; i++)
        out.push_back(uint8_t(i < s.size() ? s[i] : pad));
}

// A cell is packed as a flag byte (bit 7 set) naming which of the five fields
// follow; an empty cell is the single byte 0x80.
static void Xm_packCell(std::vector<uint8_t> &out, const XmCell &c)
{
    uint8_t flags = 0x80;
    if (c.note) flags |= 1;
    if (c.instrument) flags |= 2;
    if (c.volume) flags |= 4;
    if (c.effect) flags |= 8;
    if (c.param) flags |= 16;
    out.push_back(flags);
    if (c.note) Put8(out, c.note);
    if (c.instrument) Put8(out, c.instrument);
    if (c.volume) Put8(out, c.volume);
    if (c.effect) Put8(out, c.effect);
    if (c.param) Put8(out, c.param);
}

static void Xm_writePattern(std::vector<uint8_t> &out, const XmPattern &p, int channels)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < p.rows * channels; i++)
        Xm_packCell(data, p.cells[i]);
    Put32(out, 9);  // header length
    Put8(out, 0);   // packing type
    Put16(out, p.rows);
    Put16(out, int(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

static void Xm_writeInstrument(std::vector<uint8_t> &out, const XmInstrument &ins)
{
    const XmSample &s = ins.sample;
    const XmEnvelope &e = ins.volumeEnvelope;
    Put32(out, 263);  // instrument header size, reserved tail included
    PutText(out, ins.name, 22, ' ');
    Put8(out, 0);     // type
    Put16(out, 1);    // samples
    Put32(out, 40);   // sample header size
    for (int i = 0; i < 96; i++)
        Put8(out, 0); // every note plays sample 0
    for (int i = 0; i < XM_MAX_ENVELOPE; i++) {
        Put16(out, i < e.points ? e.x[i] : 0);
        Put16(out, i < e.points ? e.y[i] : 0);
    }
    for (int i = 0; i < XM_MAX_ENVELOPE; i++) {  // panning envelope: unused, centred
        Put16(out, 0);
        Put16(out, 32);
    }
    Put8(out, e.points);
    Put8(out, 0);                                 // panning points
    Put8(out, e.sustain < 0 ? 0 : e.sustain);
    Put8(out, 0);                                 // volume loop start
    Put8(out, 0);                                 // volume loop end
    Put8(out, 0); Put8(out, 0); Put8(out, 0);     // panning sustain, loop start, loop end
    Put8(out, (e.points > 0 ? 1 : 0) | (e.points > 0 && e.sustain >= 0 ? 2 : 0));
    Put8(out, 0);                                 // panning envelope type
    Put8(out, ins.vibratoType);
    Put8(out, ins.vibratoSweep);
    Put8(out, ins.vibratoDepth);
    Put8(out, ins.vibratoRate);
    Put16(out, ins.fadeout);
    for (int i = 0; i < 22; i++)
        Put8(out, 0);                             // reserved

    Put32(out, uint32_t(s.data.size() * 2));
    Put32(out, uint32_t(s.loopLength > 0 ? s.loopStart * 2 : 0));
    Put32(out, uint32_t(s.loopLength * 2));
    Put8(out, s.volume);
    Put8(out, s.finetune);
    Put8(out, (s.loopLength > 0 ? 1 : 0) | 0x10);  // forward loop, 16-bit
    Put8(out, s.panning);
    Put8(out, s.relativeNote);
    Put8(out, 0);                                  // delta coding, not ADPCM
    PutText(out, ins.name, 22, ' ');

    int16_t previous = 0;
    for (int16_t v : s.data) {
        Put16(out, uint16_t(v - previous));
        previous = v;
    }
}

std::vector<uint8_t> Xm_writeModule(const XmModule &m)
{
    std::vector<uint8_t> out;
    PutText(out, "Extended Module: ", 17, ' ');
    PutText(out, m.name, 20, ' ');
    Put8(out, 0x1A);
    PutText(out, "FastTracker v2.00   ", 20, ' ');
    Put16(out, 0x0104);
    Put32(out, 276);  // header size from this field: 4 + 16 + 256 order bytes
    Put16(out, int(m.orders.size()));
    Put16(out, m.restart);
    Put16(out, m.channels);
    Put16(out, int(m.patterns.size()));
    Put16(out, int(m.instruments.size()));
    Put16(out, 1);    // linear frequency table
    Put16(out, m.speed);
    Put16(out, m.bpm);
    for (int i = 0; i < 256; i++)
        Put8(out, i < int(m.orders.size()) ? m.orders[i] : 0);
    for (const XmPattern &p : m.patterns)
        Xm_writePattern(out, p, m.channels);
    for (const XmInstrument &ins : m.instruments)
        Xm_writeInstrument(out, ins);
    return out;
}
