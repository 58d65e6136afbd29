// The six 640 x 480 picture screens and the opening overlay pictures.
#pragma once
#include <cstdint>

extern uint8_t *openingPictures[4];  // 320 x 200 each: "code.pcx", "gfx1.pcx", "gfx2.pcx", "music.pcx"

void Pic_showPlaque();
void Pic_showBoi2();
void Pic_showFourScreens();
void Pic_showBigPizza();
void Pic_showChapel();
void Pic_showTheEnd();
void Pic_loadOpeningPictures();
