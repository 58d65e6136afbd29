// The XM writer, read back by two independent players: the header as
// FastTracker 2 writes it, packed pattern cells, the volume envelope and
// its sustain point, sample loops, and 16-bit delta-coded sample data.
#include "content/music/xm_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <string>
#include <xmp.h>

// Two channels, a 3-row and a 70-row pattern played 0, 1, 0; two
// instruments, one looped with an envelope, one plain.
static XmModule SmallModule()
{
    XmModule m = {"Dawn", 2, 5, 140, 1, {0, 1, 0}, {}, {}};
    XmPattern a = {3, std::vector<XmCell>(6, XmCell{})};
    a.cells[0] = {49, 1, 0x10 + 40, 0, 0};             // C-4, instrument 1, volume 40
    a.cells[3] = {XM_NOTE_OFF, 0, 0, XM_FX_PANNING, 200};
    a.cells[5] = {0, 0, 0, XM_FX_BREAK, 0x12};         // break to row 12
    XmPattern b = {70, std::vector<XmCell>(140, XmCell{})};
    b.cells[69 * 2 + 1] = {61, 2, 0, XM_FX_SPEED, 3};  // C-5, speed 3
    m.patterns = {a, b};
    XmInstrument looped = {};
    looped.name = "pad";
    for (int i = 0; i < 250; i++)  // the loop runs to the end: players drop frames past it
        looped.sample.data.push_back(int16_t((i * 977) % 60000 - 30000));  // wide deltas wrap
    looped.sample.loopStart = 100;
    looped.sample.loopLength = 150;
    looped.sample.volume = 50;
    looped.sample.finetune = -20;
    looped.sample.panning = 96;
    looped.sample.relativeNote = 24;
    looped.volumeEnvelope = {3, {0, 10, 40}, {0, 64, 32}, 2};
    looped.fadeout = 300;
    looped.vibratoDepth = 4;
    looped.vibratoRate = 12;
    XmInstrument plain = {};
    plain.name = "kick";
    plain.sample.data = {0, 32767, -32768, 5, -5};
    plain.sample.volume = 64;
    plain.sample.panning = 128;
    plain.volumeEnvelope.sustain = -1;
    m.instruments = {looped, plain};
    return m;
}

TEST(MusicXm, HeaderAsFastTracker2WritesIt)
{
    std::vector<uint8_t> f = Xm_writeModule(SmallModule());
    ASSERT_GT(f.size(), 336u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 17), "Extended Module: ");
    EXPECT_EQ(std::string(f.begin() + 17, f.begin() + 37), "Dawn                ");
    EXPECT_EQ(f[37], 0x1A);
    EXPECT_EQ(std::string(f.begin() + 38, f.begin() + 58), "FastTracker v2.00   ");
    EXPECT_EQ(f[58] | f[59] << 8, 0x0104);
    EXPECT_EQ(f[60] | f[61] << 8, 276);  // header size
    EXPECT_EQ(f[64] | f[65] << 8, 3);    // orders
    EXPECT_EQ(f[66] | f[67] << 8, 1);    // restart
    EXPECT_EQ(f[76] | f[77] << 8, 5);    // speed
    EXPECT_EQ(f[78] | f[79] << 8, 140);  // BPM
    // First pattern: header, then packed cells; an empty cell is one byte.
    const uint8_t *p = &f[336];
    EXPECT_EQ(p[0] | p[1] << 8, 9);
    EXPECT_EQ(p[5] | p[6] << 8, 3);
    const uint8_t cells[] = {0x87, 49, 1, 0x38, 0x80, 0x80, 0x99, 97, 8, 200, 0x80, 0x98, 0x0D, 0x12};
    ASSERT_EQ(p[7] | p[8] << 8, int(sizeof cells));
    EXPECT_EQ(memcmp(p + 9, cells, sizeof cells), 0);
}

TEST(MusicXm, LibxmpReadsWhatWasWritten)
{
    XmModule m = SmallModule();
    std::vector<uint8_t> f = Xm_writeModule(m);
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, f.data(), long(f.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    const xmp_module *x = info.mod;
    EXPECT_STREQ(x->name, "Dawn");
    EXPECT_EQ(x->len, 3);
    EXPECT_EQ(x->rst, 1);
    EXPECT_EQ(x->chn, 2);
    EXPECT_GE(x->pat, 2);  // libxmp may add a blank pattern of its own
    EXPECT_EQ(x->ins, 2);
    EXPECT_EQ(x->spd, 5);
    EXPECT_EQ(x->bpm, 140);
    EXPECT_EQ(x->xxp[1]->rows, 70);
    // C-4 is one octave below C-5 whatever the library numbers notes from.
    const xmp_event &c4 = x->xxt[x->xxp[0]->index[0]]->event[0];
    const xmp_event &c5 = x->xxt[x->xxp[1]->index[1]]->event[69];
    EXPECT_EQ(c5.note - c4.note, 12);
    EXPECT_EQ(c4.ins, 1);
    EXPECT_EQ(c4.vol, 41);  // libxmp keeps volume + 1
    EXPECT_EQ(x->xxt[x->xxp[0]->index[1]]->event[1].note, XMP_KEY_OFF);
    EXPECT_EQ(x->xxt[x->xxp[0]->index[1]]->event[2].fxp, 0x12);

    const xmp_instrument &pad = x->xxi[0];
    EXPECT_TRUE(pad.aei.flg & XMP_ENVELOPE_ON);
    EXPECT_TRUE(pad.aei.flg & XMP_ENVELOPE_SUS);
    EXPECT_EQ(pad.aei.npt, 3);
    EXPECT_EQ(pad.aei.sus, 2);
    EXPECT_EQ(pad.aei.data[2], 10);
    EXPECT_EQ(pad.aei.data[3], 64);
    EXPECT_EQ(pad.sub[0].vol, 50);
    EXPECT_EQ(pad.sub[0].pan, 96);
    EXPECT_EQ(pad.sub[0].xpo, 24);
    EXPECT_EQ(pad.sub[0].fin, -20);
    EXPECT_EQ(pad.sub[0].vde, 4 * 4);  // libxmp keeps the depth in quarters
    EXPECT_EQ(pad.sub[0].vra, 12);
    EXPECT_FALSE(x->xxi[1].aei.flg & XMP_ENVELOPE_ON);

    for (int i = 0; i < 2; i++) {
        const XmSample &want = m.instruments[i].sample;
        const xmp_sample &got = x->xxs[x->xxi[i].sub[0].sid];
        SCOPED_TRACE(i);
        EXPECT_TRUE(got.flg & XMP_SAMPLE_16BIT);
        EXPECT_EQ(bool(got.flg & XMP_SAMPLE_LOOP), want.loopLength > 0);
        ASSERT_EQ(got.len, int(want.data.size()));
        if (want.loopLength > 0) {
            EXPECT_EQ(got.lps, want.loopStart);
            EXPECT_EQ(got.lpe, want.loopStart + want.loopLength);
        }
        const int16_t *data = reinterpret_cast<const int16_t *>(got.data);
        for (size_t k = 0; k < want.data.size(); k++)
            ASSERT_EQ(data[k], want.data[k]) << "frame " << k;
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

// The library hands its strings to the caller, who gives them back.
static std::string Metadata(openmpt_module *mod, const char *key)
{
    const char *value = openmpt_module_get_metadata(mod, key);
    std::string copy = value ? value : "";
    openmpt_free_string(value);
    return copy;
}

TEST(MusicXm, LibopenmptReadsWhatWasWritten)
{
    std::vector<uint8_t> f = Xm_writeModule(SmallModule());
    openmpt_module *mod =
        openmpt_module_create_from_memory2(f.data(), f.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(Metadata(mod, "type"), "xm");
    EXPECT_EQ(Metadata(mod, "title"), "Dawn");
    EXPECT_NE(Metadata(mod, "tracker").find("FastTracker"), std::string::npos);
    EXPECT_EQ(openmpt_module_get_num_orders(mod), 3);
    EXPECT_EQ(openmpt_module_get_num_channels(mod), 2);
    EXPECT_EQ(openmpt_module_get_num_instruments(mod), 2);
    EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod, 1), 70);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(mod, 1, 69, 1, OPENMPT_MODULE_COMMAND_NOTE) -
                  openmpt_module_get_pattern_row_channel_command(mod, 0, 0, 0, OPENMPT_MODULE_COMMAND_NOTE),
              12);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(mod, 0, 0, 0, OPENMPT_MODULE_COMMAND_INSTRUMENT), 1);
    // The break's two decimal digits, read as row 12.
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(mod, 0, 2, 1, OPENMPT_MODULE_COMMAND_PARAMETER), 12);
    // The break lands on row 12 of the 70-row pattern.
    float buffer[2 * 480];
    bool reachedRow12 = false;
    for (int i = 0; i < 200 && !reachedRow12; i++) {
        openmpt_module_read_interleaved_float_stereo(mod, 48000, 480, buffer);
        reachedRow12 = openmpt_module_get_current_order(mod) == 1 && openmpt_module_get_current_row(mod) == 12;
    }
    EXPECT_TRUE(reachedRow12);
    openmpt_module_destroy(mod);
}
