// Real-mode calls through the DPMI host, and the conventional-memory transfer
// buffer through which blocks pass to and from the VBE BIOS.
#pragma once
#include <cstdint>

// A simulated real-mode interrupt's registers; cflag is 1 when it returned
// with the carry flag set.
struct RealRegs {
    uint16_t ax, bx, cx, dx, si, di;
    uint16_t cflag;
};

struct RealSegs {
    uint16_t es, cs, ss, ds;
};

constexpr int realBufferSize = 1024;  // bytes of conventional memory
extern uint16_t realBufferSelector;   // 0 until the buffer exists
extern uint16_t realBufferSegment;

uint16_t DPMI_realModeInt(uint8_t intNumber, RealRegs *regs);
uint16_t DPMI_realModeIntSeg(uint8_t intNumber, RealRegs *regs, RealSegs *segs);
bool DPMI_allocRealSeg(int size, uint16_t *selector, uint16_t *segment);
uint32_t DPMI_mapPhysicalToLinear(uint32_t physical, uint32_t size);
void DPMI_ensureRealBuffer();
void DPMI_releaseRealBuffer();
[[noreturn]] void DPMI_fatal(const char *message);
uint8_t *DPMI_realPointer(uint16_t segment, uint16_t offset);  // segment:offset in the flat space
int DPMI_processorClass();                                      // function 0x0400, CL
