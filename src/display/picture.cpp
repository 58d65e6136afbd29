// The picture screens are not built yet: they show nothing.
#include "picture.h"

uint8_t *openingPictures[4];

void Pic_showPlaque() {}
void Pic_showBoi2() {}
void Pic_showFourScreens() {}
void Pic_showBigPizza() {}
void Pic_showChapel() {}
void Pic_showTheEnd() {}
void Pic_loadOpeningPictures() {}
