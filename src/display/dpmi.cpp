// See dpmi.h. Every DPMI function goes through INT 31h with AX = its number.
#include "dpmi.h"
#include "host/vpc.h"
#include "sys/fatal.h"

#include <cstdio>
#include <cstdlib>

// The selector is 0 until DPMI_ensureRealBuffer allocates the buffer. The segment is the buffer's
// real-mode address for the VBE calls.
uint16_t realBufferSelector;
uint16_t realBufferSegment;

// The 16-bit registers are copied into a DPMI real-mode call block and function 0x0300 simulates
// the interrupt. The results are then copied back, keeping only the low 16 bits of each register.
// DS and ES go in only when segs is given, and on return CS and SS are filled in as well.
static uint16_t CallRealMode(uint8_t intNumber, RealRegs *regs, RealSegs *segs)
{
    DpmiRealCall call = {};  // SS:SP 0:0: the DPMI host supplies the stack
    call.eax = regs->ax;
    call.ebx = regs->bx;
    call.ecx = regs->cx;
    call.edx = regs->dx;
    call.esi = regs->si;
    call.edi = regs->di;
    if (segs) {
        call.es = segs->es;
        call.ds = segs->ds;
    }
    VpcRegs r = {};
    r.eax = 0x0300;
    r.ebx = intNumber;  // BH = 0
    r.ecx = 0;          // no stack words to copy
    r.realCall = &call;
    Vpc_int31(r);
    regs->ax = uint16_t(call.eax);
    regs->bx = uint16_t(call.ebx);
    regs->cx = uint16_t(call.ecx);
    regs->dx = uint16_t(call.edx);
    regs->si = uint16_t(call.esi);
    regs->di = uint16_t(call.edi);
    // Bit 0 of the returned flags is the carry flag.
    regs->cflag = call.flags & 1;
    if (segs) {
        segs->es = call.es;
        segs->cs = call.cs;
        segs->ss = call.ss;
        segs->ds = call.ds;
    }
    return regs->ax;
}

uint16_t DPMI_realModeInt(uint8_t intNumber, RealRegs *regs)
{
    return CallRealMode(intNumber, regs, nullptr);
}

uint16_t DPMI_realModeIntSeg(uint8_t intNumber, RealRegs *regs, RealSegs *segs)
{
    return CallRealMode(intNumber, regs, segs);
}

bool DPMI_allocRealSeg(int size, uint16_t *selector, uint16_t *segment)
{
    VpcRegs r = {};
    r.eax = 0x0100;
    // Bytes are rounded up to 16-byte paragraphs: 1024 gives 64, and 1000 gives 63, which is 1008
    // bytes. The segment comes back in AX and the selector in DX.
    r.ebx = uint32_t((size + 15) / 16);
    Vpc_int31(r);
    if (r.carry)
        return false;
    *segment = uint16_t(r.eax);
    *selector = uint16_t(r.edx);
    return true;
}

uint32_t DPMI_mapPhysicalToLinear(uint32_t physical, uint32_t size)
{
    VpcRegs r = {};
    r.eax = 0x0800;
    // The physical address and the size are each split into two 16-bit halves, in BX:CX and SI:DI.
    // The linear address comes back in BX:CX and is joined the same way.
    r.ebx = physical >> 16;
    r.ecx = physical & 0xFFFF;
    r.esi = size >> 16;
    r.edi = size & 0xFFFF;
    Vpc_int31(r);
    if (r.carry)
        DPMI_fatal("DPMI_mapPhysicalToLinear() failed!");
    return (r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF);
}

void DPMI_releaseRealBuffer()
{
    VpcRegs r = {};
    r.eax = 0x0101;
    r.edx = realBufferSelector;
    Vpc_int31(r);
    // Cleared so that a later DPMI_ensureRealBuffer allocates anew.
    realBufferSelector = 0;
}

void DPMI_ensureRealBuffer()
{
    // The atexit registration happens only on a real allocation, so a call while the buffer exists
    // adds no second release.
    if (realBufferSelector != 0)
        return;
    if (!DPMI_allocRealSeg(realBufferSize, &realBufferSelector, &realBufferSegment))
        DPMI_fatal("DPMI_allocRealSeg failed!");
    atexit(DPMI_releaseRealBuffer);
}

void DPMI_fatal(const char *message)
{
    fprintf(stderr, "%s\n", message);
    Sys_quit(1);
}

uint8_t *DPMI_realPointer(uint16_t segment, uint16_t offset)
{
    // Linear address = segment × 16 + offset: segment 0xA000, offset 0 gives 0xA0000.
    return (uint8_t *)Vpc_linearToPointer((uint32_t(segment) << 4) + offset);
}

int DPMI_processorClass()
{
    VpcRegs r = {};
    r.eax = 0x0400;
    Vpc_int31(r);
    // Only CL, the low byte of ECX, is returned.
    return r.ecx & 0xFF;
}
