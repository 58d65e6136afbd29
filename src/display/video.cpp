// See video.h. Every call reaches the BIOS through a DPMI real-mode interrupt.
#include "video.h"
#include "dpmi.h"
#include "host/vpc.h"
#include "sys/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Set by Video_setVgaMode to the real-mode address A000:0000.
uint8_t *vgaScreen;
uint8_t *lfbScreen;
uint16_t lfbBytesPerLine;
uint16_t vbeModeList[VBE_MODE_LIST_SIZE];

static uint16_t Get16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
static uint32_t Get32(const uint8_t *p) { return Get16(p) | uint32_t(Get16(p + 2)) << 16; }

void Video_setVgaMode()
{
    RealRegs r = {};
    r.ax = 0x0013;
    DPMI_realModeInt(0x10, &r);
    vgaScreen = DPMI_realPointer(0xA000, 0);
}

void Video_hideCursor()
{
    RealRegs r = {};
    r.ax = 0x0300;  // read cursor shape of page BH = 0 into CH, CL
    DPMI_realModeInt(0x10, &r);
    r.ax = 0x0100;
    r.cx |= 0x2000;  // bit 5 of CH: cursor off
    DPMI_realModeInt(0x10, &r);
}

void Video_setTextMode()
{
    RealRegs r = {};
    r.ax = 0x0003;
    DPMI_realModeInt(0x10, &r);
    // Cleared so the cursor read asks for page BH = 0, whatever the mode set left in the
    // registers.
    r = {};
    r.ax = 0x0300;
    DPMI_realModeInt(0x10, &r);
    r.ax = 0x0100;
    r.cx &= 0x1FFF;  // CH & 0x1F: cursor on again
    DPMI_realModeInt(0x10, &r);
}

// The block is copied in and back out, so request fields such as the "VBE2" signature reach the
// BIOS and its answer returns in the same memory; ES:DI always points at offset 0 of the real-mode
// buffer.
void Vbe_callWithBuffer(RealRegs *regs, void *block, int size)
{
    DPMI_ensureRealBuffer();
    uint8_t *buffer = DPMI_realPointer(realBufferSegment, 0);
    memcpy(buffer, block, size);
    RealSegs segs = {};
    regs->di = 0;
    segs.es = realBufferSegment;
    DPMI_realModeIntSeg(0x10, regs, &segs);
    memcpy(block, buffer, size);
}

int16_t Vbe_queryController()
{
    uint8_t info[512] = {};
    memcpy(info, "VBE2", 4);
    RealRegs r = {};
    r.ax = 0x4F00;
    Vbe_callWithBuffer(&r, info, sizeof info);
    // On failure vbeModeList keeps its earlier contents.
    if (r.ax != 0x004F || memcmp(info, "VESA", 4) != 0)
        return 0;
    // A far pointer, segment in the high word: the simulated list at 0xC0100 arrives as C010:0000.
    uint32_t farPointer = Get32(info + 14);
    const uint8_t *list = DPMI_realPointer(uint16_t(farPointer >> 16), uint16_t(farPointer));
    // A longer list than the table holds is cut, keeping the terminator.
    int n = 0;
    // With 54 slots at most 53 numbers are read; n then stops at 53 and slot 53 takes the
    // terminator.
    for (; n < VBE_MODE_LIST_SIZE - 1; n++) {
        vbeModeList[n] = Get16(list + 2 * n);
        if (vbeModeList[n] == 0xFFFF)
            break;
    }
    vbeModeList[n] = 0xFFFF;
    return int16_t(Get16(info + 4));
}

bool Vbe_queryMode(uint16_t mode, uint8_t *info)
{
    RealRegs r = {};
    r.ax = 0x4F01;
    r.cx = mode;
    Vbe_callWithBuffer(&r, info, 256);
    // Besides the success code, attribute bit 0 must say the mode is supported.
    return r.ax == 0x004F && (Get16(info) & 1);
}

void Vbe_enterMode(uint16_t mode)
{
    RealRegs r = {};
    r.ax = 0x4F02;
    r.bx = mode;
    DPMI_realModeInt(0x10, &r);
}

uint8_t *Vbe_mapFrameBuffer(uint32_t physical)
{
    // Vpc_linearToPointer gives nullptr for an address outside conventional memory and the mapped
    // buffer.
    uint32_t linear = DPMI_mapPhysicalToLinear(physical, 0x3FFFFF);
    return (uint8_t *)Vpc_linearToPointer(linear);
}

uint8_t *Video_setLfbMode(int width, int height)
{
    for (int i = 0; i < VBE_MODE_LIST_SIZE && vbeModeList[i] != 0xFFFF; i++) {
        uint8_t info[256] = {};
        if (!Vbe_queryMode(vbeModeList[i], info))
            continue;
        // Needs a linear frame buffer (bit 7), packed pixels (model 4), 8 bits in one plane and
        // the exact size; the first match in list order wins, so the default card yields 0x101,
        // not the 16-bit 0x111.
        if (!(Get16(info) & 0x80) || info[27] != 4 || info[25] != 8 || info[24] != 1 ||
            Get16(info + 18) != width || Get16(info + 20) != height)
            continue;
        // Saved before entering the mode, as Video_showPicture steps rows by it.
        lfbBytesPerLine = Get16(info + 16);
        // Bit 14 asks for the linear frame buffer.
        Vbe_enterMode(vbeModeList[i] | 0x4000);
        lfbScreen = Vbe_mapFrameBuffer(Get32(info + 40));
        return lfbScreen;
    }
    // No mode matched: the program exits with status 1, so this never returns.
    printf("Valid video mode not found\n");
    Sys_quit(1);
}

void Video_showPicture(const uint8_t *pixels, int width, int height)
{
    // Row by row because the pitch may exceed the width; lfbScreen must come from an earlier
    // Video_setLfbMode.
    for (int y = 0; y < height; y++)
        memcpy(lfbScreen + y * lfbBytesPerLine, pixels + y * width, width);
}
