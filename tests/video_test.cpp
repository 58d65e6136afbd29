// Video modes on the virtual PC: VBE detection, the mode search, the frame
// buffer, the transfer buffer, the BIOS cursor, and the DAC port protocol.
#include "display/dpmi.h"
#include "display/host/vpc.h"
#include "display/palette.h"
#include "display/video.h"
#include "testing.h"

#include <cstring>
#include <gtest/gtest.h>

// Each test boots a fresh virtual PC through SetUp, then installs a card whose fields or mode list
// it varies, and checks the video calls against the virtual display, the DAC array and the DPMI
// state. Every test that sets a mode calls Vbe_queryController first; that call fills vbeModeList
// and allocates the conventional-memory transfer buffer that later mode queries reuse. Paths that
// end the program run in a child process so that their exit status and printed message can be
// checked.
class Video : public ::testing::Test {
protected:
    void SetUp() override { Test_boot(); }
};

// Keeps every other field of the default card and swaps in only the given mode list.
static VpcCard CardWith(std::vector<VpcCardMode> modes)
{
    VpcCard card = Vpc_defaultCard();
    card.modes = std::move(modes);
    return card;
}

// Fields in order: mode number, attributes, bytes per line, width, height, planes, bits per pixel,
// memory model. It passes every check of the mode search, so the search cases place it after a
// mode that must be rejected.
constexpr VpcCardMode MODE_640 = {0x101, 0x009B, 640, 640, 480, 1, 8, 4};

TEST_F(Video, ControllerVersionAndModeList)
{
    EXPECT_EQ(Vbe_queryController(), 0x0200);
    // The default card lists five modes, so its terminator sits at index 5.
    EXPECT_EQ(vbeModeList[0], 0x100);
    EXPECT_EQ(vbeModeList[5], 0xFFFF);

    struct Case {
        const char *what;
        bool hasVbe;
        const char *signature;
        uint16_t version;
        // A signed result, so version 0x8000 comes back negative. A missing VBE BIOS or a
        // signature other than "VESA" gives 0.
        int16_t expected;
    } cases[] = {
        {"no VBE BIOS", false, "VESA", 0x0200, 0},
        {"signed otherwise", true, "VBE2", 0x0200, 0},
        {"VBE 1.2", true, "VESA", 0x0102, 0x0102},
        {"VBE 3.0", true, "VESA", 0x0300, 0x0300},
        {"negative as signed 16-bit", true, "VESA", 0x8000, int16_t(0x8000)},
    };
    for (const Case &c : cases) {
        VpcCard card = Vpc_defaultCard();
        card.hasVbe = c.hasVbe;
        memcpy(card.signature, c.signature, 4);
        card.version = c.version;
        Vpc_installCard(card);
        EXPECT_EQ(Vbe_queryController(), c.expected) << c.what;
    }
}

TEST_F(Video, ALongModeListIsCutKeepingTheTerminator)
{
    std::vector<VpcCardMode> modes;
    for (int i = 0; i < 60; i++)
        modes.push_back({uint16_t(0x200 + i), 0x009B, 640, 640, 480, 1, 8, 4});
    Vpc_installCard(CardWith(modes));
    Vbe_queryController();
    // Sixty modes are offered but only indices 0..52 are kept, and the 0xFFFF terminator still
    // fits at index 53.
    EXPECT_EQ(vbeModeList[52], 0x200 + 52);
    EXPECT_EQ(vbeModeList[53], 0xFFFF);
}

TEST_F(Video, TheTransferBufferIsAllocatedOnceInConventionalMemory)
{
    // No buffer exists before the first query. The query allocates one below segment 0xA000, a
    // later mode query reuses it, and releasing it returns the selector to 0.
    EXPECT_EQ(realBufferSelector, 0);
    Vbe_queryController();
    uint16_t selector = realBufferSelector, segment = realBufferSegment;
    EXPECT_NE(selector, 0);
    EXPECT_LT(segment, 0xA000);
    uint8_t info[256];
    Vbe_queryMode(0x101, info);
    EXPECT_EQ(realBufferSelector, selector);
    EXPECT_EQ(realBufferSegment, segment);
    DPMI_releaseRealBuffer();
    EXPECT_EQ(realBufferSelector, 0);
}

TEST_F(Video, ModeSearchTakesTheFirstMatchingMode)
{
    struct Case {
        const char *what;
        std::vector<VpcCardMode> modes;
        uint16_t bytesPerLine;  // of the mode that must be chosen
    } cases[] = {
        {"first of two matches", {{0x120, 0x009B, 800, 640, 480, 1, 8, 4}, {0x101, 0x009B, 640, 640, 480, 1, 8, 4}}, 800},
        {"no LFB bit skipped", {{0x120, 0x001B, 700, 640, 480, 1, 8, 4}, MODE_640}, 640},
        {"16 bits skipped", {{0x111, 0x009B, 1280, 640, 480, 1, 16, 4}, MODE_640}, 640},
        {"direct colour model skipped", {{0x112, 0x009B, 700, 640, 480, 1, 8, 6}, MODE_640}, 640},
        {"planar skipped", {{0x113, 0x009B, 700, 640, 480, 4, 8, 4}, MODE_640}, 640},
        {"unsupported skipped", {{0x114, 0x009A, 700, 640, 480, 1, 8, 4}, MODE_640}, 640},
        {"other size skipped", {{0x100, 0x009B, 640, 640, 400, 1, 8, 4}, MODE_640}, 640},
        {"pitch 1024", {{0x101, 0x009B, 1024, 640, 480, 1, 8, 4}}, 1024},
    };
    for (const Case &c : cases) {
        Vpc_installCard(CardWith(c.modes));
        Vbe_queryController();
        uint8_t *screen = Video_setLfbMode(640, 480);
        ASSERT_NE(screen, nullptr) << c.what;
        EXPECT_EQ(screen, lfbScreen) << c.what;
        EXPECT_EQ(lfbBytesPerLine, c.bytesPerLine) << c.what;
        VpcDisplay d = Vpc_display();
        EXPECT_EQ(d.mode, VPC_MODE_LFB) << c.what;
        EXPECT_EQ(d.pitch, c.bytesPerLine) << c.what;
    }
}

TEST_F(Video, NoMatchingModeEndsWithStatus1)
{
    // Both an empty list and a list holding only a 16-bit mode end the program.
    for (auto modes : {std::vector<VpcCardMode>{}, std::vector<VpcCardMode>{{0x111, 0x009B, 1280, 640, 480, 1, 16, 4}}}) {
        Vpc_installCard(CardWith(modes));
        Vbe_queryController();
        ChildResult r = Test_runChild([] { Video_setLfbMode(640, 480); });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Valid video mode not found\n");
    }
}

TEST_F(Video, PicturesAreNotShearedByAWidePitch)
{
    Vpc_installCard(CardWith({{0x101, 0x009B, 1024, 640, 480, 1, 8, 4}}));
    Vbe_queryController();
    Video_setLfbMode(640, 480);
    std::vector<uint8_t> picture(640 * 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            picture[y * 640 + x] = uint8_t(x ^ y);
    Video_showPicture(picture.data(), 640, 480);
    VpcDisplay d = Vpc_display();
    // Row y must start at y * 1024, not y * 640. For example, pixel (1,1) lies at offset 1025 and
    // holds 1 ^ 1 = 0.
    for (int y : {0, 1, 240, 479})
        for (int x : {0, 1, 639})
            EXPECT_EQ(d.pixels[y * 1024 + x], uint8_t(x ^ y));
    EXPECT_EQ(d.pixels[1024 + 640], 0);  // the gap at the end of a scan line stays untouched
}

TEST_F(Video, TwoCallsInARowBothSetAndMap)
{
    Vbe_queryController();
    uint8_t *first = Video_setLfbMode(640, 480);
    // Marks the frame buffer so the next call can show that video memory was cleared.
    first[0] = 7;
    uint8_t *second = Video_setLfbMode(640, 480);
    EXPECT_EQ(second, lfbScreen);
    EXPECT_EQ(second[0], 0);  // the mode was set anew, which clears video memory
}

TEST_F(Video, FailedMappingIsFatal)
{
    VpcCard card = CardWith({MODE_640});
    Vpc_installCard(card);
    Vbe_queryController();
    // A card whose frame buffer sits where DPMI refuses to map it.
    ChildResult r = Test_runChild([] { Vbe_mapFrameBuffer(0x1000); });
    // This failure prints its message on stderr, while a failed mode search prints on stdout.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "DPMI_mapPhysicalToLinear() failed!\n");
}

TEST_F(Video, ExhaustedConventionalMemoryIsFatal)
{
    uint16_t selector, segment;
    // Allocates until the allocator refuses, leaving no conventional memory. The child's query
    // then cannot get its transfer buffer.
    while (DPMI_allocRealSeg(65536 - 16, &selector, &segment)) {
    }
    ChildResult r = Test_runChild([] { Vbe_queryController(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "DPMI_allocRealSeg failed!\n");
}

TEST_F(Video, VgaModeAndCursor)
{
    Video_setVgaMode();
    EXPECT_EQ(Vpc_display().mode, VPC_MODE_VGA);
    EXPECT_EQ(vgaScreen, Vpc_display().pixels);
    vgaScreen[319 + 199 * 320] = 9;

    Video_hideCursor();
    RealRegs r = {};
    r.ax = 0x0300;
    DPMI_realModeInt(0x10, &r);
    EXPECT_EQ(r.cx >> 8, 0x06 | 0x20);
    Video_setTextMode();
    EXPECT_EQ(Vpc_display().mode, VPC_MODE_TEXT);
    r = {};
    r.ax = 0x0300;
    DPMI_realModeInt(0x10, &r);
    EXPECT_EQ(r.cx, 0x0607);
}

TEST_F(Video, DacPortProtocol)
{
    // Three data writes per entry, then the index moves on; values keep 6 bits.
    Vpc_outb(0x3C8, 254);
    // Starting at 254, entry 254 gets 1,2,3 and entry 255 gets 4,5,0x3F, because 0xFF is cut to 6
    // bits. The index then wraps, so entry 0 gets 7,8,9.
    for (uint8_t v : {1, 2, 3, 4, 5, 0xFF, 7, 8, 9})
        Vpc_outb(0x3C9, v);
    EXPECT_EQ(vpcDac[254 * 3 + 0], 1);
    EXPECT_EQ(vpcDac[255 * 3 + 2], 0x3F);
    EXPECT_EQ(vpcDac[0 * 3 + 1], 8);  // wrapped from 255 to 0

    // Reading from 255 gives 255's three values, then moves on to entry 0's red, which is 7.
    Vpc_outb(0x3C7, 255);
    EXPECT_EQ(Vpc_inb(0x3C9), 4);
    EXPECT_EQ(Vpc_inb(0x3C9), 5);
    EXPECT_EQ(Vpc_inb(0x3C9), 0x3F);
    EXPECT_EQ(Vpc_inb(0x3C9), 7);  // entry 0

    // A new write index restarts at red.
    Vpc_outb(0x3C8, 10);
    Vpc_outb(0x3C9, 33);
    Vpc_outb(0x3C8, 11);
    Vpc_outb(0x3C9, 44);
    // 44 lands at entry 11's red (offset 33), not at entry 10's green.
    EXPECT_EQ(vpcDac[30], 33);
    EXPECT_EQ(vpcDac[33], 44);

    // Writes one entry through the ports. Pal_read then returns all entries, with entry 100 at
    // offsets 300..302.
    Pal_setEntry(100, 10, 20, 30);
    Palette p;
    Pal_read(p);
    EXPECT_EQ(p[300], 10);
    EXPECT_EQ(p[301], 20);
    EXPECT_EQ(p[302], 30);
}
