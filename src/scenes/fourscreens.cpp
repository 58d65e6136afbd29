// The four-screens scene is not built yet: its steps do nothing.
#include "scenes.h"

void FourScreensScene_load() {}
void FourScreensScene_play() {}
void FourScreensScene_teardown() {}
