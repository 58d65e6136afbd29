// The virtual PC: the little of a DOS machine with a DPMI host and a VBE 2.0
// card that the display code talks to. Conventional memory, the BIOS and VBE
// interrupt, the DPMI services, the VGA DAC ports and the keyboard status are
// simulated here, so the display logic above runs exactly as written for DOS.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t VPC_MEMORY_SIZE = 0x100000;   // 1 MB of conventional memory and ROM
constexpr uint32_t VPC_VGA_ADDRESS = 0xA0000;    // the 320 x 200 screen
constexpr uint32_t VPC_LFB_LINEAR = 0x40000000;  // where DPMI 0x0800 maps the frame buffer
constexpr uint32_t VPC_LFB_SIZE = 0x400000;      // 4 MB of video memory on every card

// The DPMI real-mode call structure of function 0x0300, field for field.
struct DpmiRealCall {
    uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};

// Registers of a protected-mode INT 0x31 or INT 0x21 call. ES:EDI of function
// 0x0300 is a flat pointer, so it travels as realCall.
struct VpcRegs {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    bool carry;              // set on return when the call failed
    DpmiRealCall *realCall;  // DPMI 0x0300 only
};

// One mode of the simulated VBE card, as its mode information block reports it.
struct VpcCardMode {
    uint16_t number;
    uint16_t attributes;     // bit 0 supported, bit 7 linear frame buffer
    uint16_t bytesPerLine;
    uint16_t width, height;  // pixels
    uint8_t planes;
    uint8_t bitsPerPixel;
    uint8_t memoryModel;     // 4 = packed pixel
};

struct VpcCard {
    bool hasVbe;                     // false: 0x4F00 comes back unanswered
    char signature[4];               // written back by 0x4F00, "VESA" on a real card
    uint16_t version;                // 0x0200 for VBE 2.0
    uint32_t lfbPhysical;            // physical address of the linear frame buffer
    std::vector<VpcCardMode> modes;  // listed by 0x4F00 in this order
};

enum VpcMode { VPC_MODE_TEXT, VPC_MODE_VGA, VPC_MODE_LFB };

// What the screen shows now; read by the presenter.
struct VpcDisplay {
    VpcMode mode;
    int width, height;      // pixels of the visible screen
    int pitch;              // bytes per row
    const uint8_t *pixels;  // palette indices
};

extern uint8_t *vpcMemory;  // VPC_MEMORY_SIZE bytes; written by the program through flat pointers
extern uint8_t vpcDac[768]; // the DAC: 256 x (r, g, b), 6-bit values

void Vpc_reset();                        // a freshly booted machine with the default card
void Vpc_installCard(const VpcCard &card);
VpcCard Vpc_defaultCard();
void Vpc_setProcessorClass(int cls);     // 3, 4, 5 ...; 5 on any current host

void Vpc_int31(VpcRegs &regs);           // DPMI services
void Vpc_int21(VpcRegs &regs);           // DOS: only function 0x0B, standard input status
void Vpc_realInt(uint8_t intNumber, DpmiRealCall &call);  // a real-mode interrupt
void Vpc_outb(uint16_t port, uint8_t value);
uint8_t Vpc_inb(uint16_t port);

void *Vpc_linearToPointer(uint32_t linear);  // flat address of the extender -> host pointer
VpcDisplay Vpc_display();
