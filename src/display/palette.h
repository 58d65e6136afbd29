// The 256-entry VGA palette and its four fades (from black, to black, to
// white, from white). A fade saves the colours, then steps from k = 0 upward,
// clamping at its target, so callers may overshoot the step count safely.
#pragma once
#include <cstdint>

typedef uint8_t Palette[768];  // 256 x (red, green, blue), each 0..63

extern Palette savedPalette;   // written only by Pal_saveAndBlack and Pal_saveAndWhite
extern float fadeSteps[768];   // per-component increments of the latest begin operation

void Pal_setEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
void Pal_saveAndBlack();
void Pal_saveAndWhite();
void Pal_fadeInBegin(float n);
void Pal_fadeInStep(int32_t k);
void Pal_fadeOutBegin(float n);
void Pal_fadeOutStep(int32_t k);
void Pal_whiteOutBegin(float n);
void Pal_whiteOutStep(int32_t k);
void Pal_whiteInBegin(float n);
void Pal_whiteInStep(int32_t k);
uint8_t Pal_brightestIndex();
void Pal_read(Palette out);    // all 256 entries from the DAC, through its read port
