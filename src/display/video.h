// The three video modes: 320 x 200 VGA (mode 13h), 640 x 480 through a VBE 2.0
// linear frame buffer, and 80-column text.
#pragma once
#include <cstdint>

struct RealRegs;

constexpr int VBE_MODE_LIST_SIZE = 54;  // mode numbers, the 0xFFFF terminator included

extern uint8_t *vgaScreen;              // 320 x 200 palette indices, 320 bytes per row; visible at once
extern uint8_t *lfbScreen;              // the mapped frame buffer of the last Video_setLfbMode
extern uint16_t lfbBytesPerLine;        // its bytes per scan line (may be > 640)
extern uint16_t vbeModeList[VBE_MODE_LIST_SIZE];

void Video_setVgaMode();
void Video_hideCursor();
void Video_setTextMode();
int16_t Vbe_queryController();          // the VBE version (0x0200 is 2.0), 0 without VBE
bool Vbe_queryMode(uint16_t mode, uint8_t *info);  // fills a 256-byte VbeModeInfo
void Vbe_enterMode(uint16_t mode);
uint8_t *Vbe_mapFrameBuffer(uint32_t physical);
uint8_t *Video_setLfbMode(int width, int height);
void Video_showPicture(const uint8_t *pixels, int width, int height);
void Vbe_callWithBuffer(RealRegs *regs, void *block, int size);
