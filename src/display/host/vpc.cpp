// The virtual PC's memory, interrupts and ports. See vpc.h.
#include "vpc.h"
#include "host.h"
#include "sys/trace.h"

#include <cstring>

uint8_t *vpcMemory;
uint8_t vpcDac[768];

// Where the simulated VBE BIOS keeps its mode list, as a ROM would.
constexpr uint32_t VBE_MODE_LIST_ADDRESS = 0xC0100;
// Conventional memory that DPMI 0x0100 hands out, in paragraphs.
constexpr uint32_t DOS_HEAP_FIRST = 0x1000;  // segment 0x1000 = 64 KB, above DOS itself
constexpr uint32_t DOS_HEAP_END = 0xA000;    // the VGA window starts here
constexpr int MAX_DOS_BLOCKS = 32;

struct DosBlock {
    uint16_t selector;    // 0 when the slot is free
    uint16_t segment;
    uint16_t paragraphs;
};

static struct {
    VpcCard card;
    int processorClass;
    VpcMode mode;
    const VpcCardMode *lfbMode;  // the VBE mode set last, when in VPC_MODE_LFB
    uint8_t cursorStart, cursorEnd;
    std::vector<uint8_t> videoMemory;  // VPC_LFB_SIZE bytes: the card's own memory
    bool lfbMapped;
    int dacWriteIndex, dacWriteComponent;
    int dacReadIndex, dacReadComponent;
    DosBlock blocks[MAX_DOS_BLOCKS];
    uint16_t nextSelector;
} vpc;

VpcCard Vpc_defaultCard()
{
    VpcCard card = {};
    card.hasVbe = true;
    memcpy(card.signature, "VESA", 4);
    card.version = 0x0200;
    card.lfbPhysical = 0xE0000000;
    // A few modes of a typical VBE 2.0 card of the time; 0x101 is the one the
    // pictures need.
    card.modes = {
        {0x100, 0x009B, 640, 640, 400, 1, 8, 4},
        {0x101, 0x009B, 640, 640, 480, 1, 8, 4},
        {0x103, 0x009B, 800, 800, 600, 1, 8, 4},
        {0x111, 0x009B, 1280, 640, 480, 1, 16, 6},
        {0x105, 0x009B, 1024, 1024, 768, 1, 8, 4},
    };
    return card;
}

void Vpc_reset()
{
    if (!vpcMemory)
        vpcMemory = new uint8_t[VPC_MEMORY_SIZE];
    memset(vpcMemory, 0, VPC_MEMORY_SIZE);
    memset(vpcDac, 0, sizeof vpcDac);
    vpc = {};
    vpc.processorClass = 5;
    vpc.mode = VPC_MODE_TEXT;
    vpc.cursorStart = 0x06;
    vpc.cursorEnd = 0x07;
    vpc.nextSelector = 0x100;
    vpc.videoMemory.assign(VPC_LFB_SIZE, 0);
    Vpc_installCard(Vpc_defaultCard());
}

void Vpc_installCard(const VpcCard &card)
{
    vpc.card = card;
    vpc.lfbMode = nullptr;
}

void Vpc_setProcessorClass(int cls)
{
    vpc.processorClass = cls;
}

// ---------------------------------------------------------------------------
// Video BIOS and VBE

static uint8_t *RealPointer(uint16_t segment, uint16_t offset)
{
    return vpcMemory + ((uint32_t(segment) << 4) + offset) % VPC_MEMORY_SIZE;
}

static void Put16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
static void Put32(uint8_t *p, uint32_t v) { Put16(p, uint16_t(v)); Put16(p + 2, uint16_t(v >> 16)); }

static void SetMode(VpcMode mode, const VpcCardMode *lfbMode)
{
    vpc.mode = mode;
    vpc.lfbMode = lfbMode;
    if (mode == VPC_MODE_TEXT)
        Trace_event("mode text");
    else if (mode == VPC_MODE_VGA)
        Trace_event("mode 13h");
    else
        Trace_event("mode lfb %dx%d", lfbMode->width, lfbMode->height);
    Host_modeChanged();
}

static void VideoBios(DpmiRealCall &c)
{
    uint8_t ah = uint8_t(c.eax >> 8);
    uint8_t al = uint8_t(c.eax);
    switch (ah) {
    case 0x00:  // set mode; bit 7 of AL keeps the screen memory
        if ((al & 0x7F) == 0x13) {
            if (!(al & 0x80))
                memset(vpcMemory + VPC_VGA_ADDRESS, 0, 64000);
            SetMode(VPC_MODE_VGA, nullptr);
        } else if ((al & 0x7F) == 0x03) {
            SetMode(VPC_MODE_TEXT, nullptr);
        }
        return;
    case 0x01:  // set cursor shape from CH, CL
        vpc.cursorStart = uint8_t(c.ecx >> 8);
        vpc.cursorEnd = uint8_t(c.ecx);
        Host_cursorChanged((vpc.cursorStart & 0x20) == 0);
        return;
    case 0x03:  // read cursor position and shape of page BH
        c.ecx = (uint32_t(vpc.cursorStart) << 8) | vpc.cursorEnd;
        c.edx = 0;
        return;
    case 0x4F:
        break;
    default:
        return;
    }

    if (!vpc.card.hasVbe)
        return;  // no VBE BIOS: AX comes back as it went in
    uint8_t *block = RealPointer(c.es, uint16_t(c.edi));
    switch (al) {
    case 0x00: {  // controller information
        memset(block, 0, 512);
        memcpy(block, vpc.card.signature, 4);
        Put16(block + 4, vpc.card.version);
        Put32(block + 10, 0);  // capabilities
        Put32(block + 14, ((VBE_MODE_LIST_ADDRESS >> 4) << 16) | (VBE_MODE_LIST_ADDRESS & 0xF));
        Put16(block + 18, uint16_t(VPC_LFB_SIZE / 65536));
        uint8_t *list = vpcMemory + VBE_MODE_LIST_ADDRESS;
        for (const VpcCardMode &m : vpc.card.modes) {
            Put16(list, m.number);
            list += 2;
        }
        Put16(list, 0xFFFF);
        c.eax = 0x004F;
        return;
    }
    case 0x01: {  // mode information for CX
        for (const VpcCardMode &m : vpc.card.modes) {
            if (m.number != uint16_t(c.ecx))
                continue;
            memset(block, 0, 256);
            Put16(block + 0, m.attributes);
            Put16(block + 16, m.bytesPerLine);
            Put16(block + 18, m.width);
            Put16(block + 20, m.height);
            block[24] = m.planes;
            block[25] = m.bitsPerPixel;
            block[27] = m.memoryModel;
            Put32(block + 40, vpc.card.lfbPhysical);
            c.eax = 0x004F;
            return;
        }
        c.eax = 0x014F;
        return;
    }
    case 0x02: {  // set mode BX; bit 14 asks for the linear frame buffer
        for (const VpcCardMode &m : vpc.card.modes) {
            if (m.number != (c.ebx & 0x1FF))
                continue;
            std::fill(vpc.videoMemory.begin(), vpc.videoMemory.end(), 0);
            SetMode(VPC_MODE_LFB, &m);
            c.eax = 0x004F;
            return;
        }
        c.eax = 0x014F;
        return;
    }
    default:
        c.eax = 0x014F;
        return;
    }
}

void Vpc_realInt(uint8_t intNumber, DpmiRealCall &call)
{
    if (intNumber == 0x10)
        VideoBios(call);
}

// ---------------------------------------------------------------------------
// DPMI

static bool AllocDosMemory(uint16_t paragraphs, uint16_t *segment, uint16_t *selector)
{
    // First fit between the blocks in use, in address order.
    uint32_t start = DOS_HEAP_FIRST;
    for (;;) {
        uint32_t end = start + paragraphs;
        const DosBlock *overlap = nullptr;
        for (const DosBlock &b : vpc.blocks)
            if (b.selector && b.segment < end && start < uint32_t(b.segment) + b.paragraphs)
                overlap = &b;
        if (!overlap)
            break;
        start = uint32_t(overlap->segment) + overlap->paragraphs;
    }
    if (start + paragraphs > DOS_HEAP_END || paragraphs == 0)
        return false;
    for (DosBlock &b : vpc.blocks) {
        if (b.selector)
            continue;
        b = {vpc.nextSelector, uint16_t(start), paragraphs};
        vpc.nextSelector += 8;
        *segment = b.segment;
        *selector = b.selector;
        return true;
    }
    return false;
}

void Vpc_int31(VpcRegs &r)
{
    r.carry = false;
    switch (r.eax & 0xFFFF) {
    case 0x0100: {  // allocate DOS memory: BX paragraphs -> AX segment, DX selector
        uint16_t segment, selector;
        if (!AllocDosMemory(uint16_t(r.ebx), &segment, &selector)) {
            r.eax = 0x0008;  // insufficient memory
            r.carry = true;
            return;
        }
        r.eax = segment;
        r.edx = selector;
        return;
    }
    case 0x0101:  // free DOS memory: DX selector
        for (DosBlock &b : vpc.blocks) {
            if (b.selector && b.selector == uint16_t(r.edx)) {
                b = {};
                return;
            }
        }
        r.eax = 0x8022;  // invalid selector
        r.carry = true;
        return;
    case 0x0300:  // simulate real-mode interrupt BL with the structure at ES:EDI
        if (!r.realCall) {
            r.carry = true;
            return;
        }
        Vpc_realInt(uint8_t(r.ebx), *r.realCall);
        return;
    case 0x0400:  // version; CL = processor class
        r.eax = 0x005A;
        r.ebx = 0x0005;
        r.ecx = uint32_t(vpc.processorClass) & 0xFF;
        r.edx = 0x0870;
        return;
    case 0x0800: {  // map physical BX:CX, size SI:DI -> linear BX:CX
        uint32_t physical = (r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF);
        uint32_t size = (r.esi & 0xFFFF) << 16 | (r.edi & 0xFFFF);
        uint32_t base = vpc.card.lfbPhysical;
        if (size == 0 || physical < base || physical - base > VPC_LFB_SIZE - size) {
            r.eax = 0x8025;  // invalid linear address
            r.carry = true;
            return;
        }
        uint32_t linear = VPC_LFB_LINEAR + (physical - base);
        vpc.lfbMapped = true;
        r.ebx = linear >> 16;
        r.ecx = linear & 0xFFFF;
        return;
    }
    default:
        r.eax = 0x8001;  // unsupported function
        r.carry = true;
        return;
    }
}

void Vpc_int21(VpcRegs &r)
{
    if (((r.eax >> 8) & 0xFF) == 0x0B)
        r.eax = (r.eax & ~0xFFu) | (Host_keyTest() ? 0xFF : 0x00);
}

void *Vpc_linearToPointer(uint32_t linear)
{
    if (linear < VPC_MEMORY_SIZE)
        return vpcMemory + linear;
    if (vpc.lfbMapped && linear >= VPC_LFB_LINEAR && linear - VPC_LFB_LINEAR < VPC_LFB_SIZE)
        return vpc.videoMemory.data() + (linear - VPC_LFB_LINEAR);
    return nullptr;
}

// ---------------------------------------------------------------------------
// VGA DAC: index ports 0x3C8 (write) and 0x3C7 (read), data port 0x3C9.
// Three data accesses move to the next entry; values are 6 bits wide.

void Vpc_outb(uint16_t port, uint8_t value)
{
    switch (port) {
    case 0x3C8:
        vpc.dacWriteIndex = value;
        vpc.dacWriteComponent = 0;
        return;
    case 0x3C7:
        vpc.dacReadIndex = value;
        vpc.dacReadComponent = 0;
        return;
    case 0x3C9:
        vpcDac[vpc.dacWriteIndex * 3 + vpc.dacWriteComponent] = value & 0x3F;
        if (++vpc.dacWriteComponent == 3) {
            vpc.dacWriteComponent = 0;
            bool passEnd = vpc.dacWriteIndex == 255;
            vpc.dacWriteIndex = (vpc.dacWriteIndex + 1) & 0xFF;
            if (passEnd)
                Host_dacPassEnd();
        }
        return;
    default:
        return;
    }
}

uint8_t Vpc_inb(uint16_t port)
{
    if (port != 0x3C9)
        return 0xFF;
    uint8_t value = vpcDac[vpc.dacReadIndex * 3 + vpc.dacReadComponent];
    if (++vpc.dacReadComponent == 3) {
        vpc.dacReadComponent = 0;
        vpc.dacReadIndex = (vpc.dacReadIndex + 1) & 0xFF;
    }
    return value;
}

VpcDisplay Vpc_display()
{
    switch (vpc.mode) {
    case VPC_MODE_VGA:
        return {VPC_MODE_VGA, 320, 200, 320, vpcMemory + VPC_VGA_ADDRESS};
    case VPC_MODE_LFB:
        return {VPC_MODE_LFB, vpc.lfbMode->width, vpc.lfbMode->height, vpc.lfbMode->bytesPerLine,
                vpc.videoMemory.data()};
    default:
        return {VPC_MODE_TEXT, 0, 0, 0, nullptr};
    }
}
