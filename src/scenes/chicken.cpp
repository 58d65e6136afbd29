// The chicken scene is not built yet: its steps do nothing.
#include "scenes.h"

void ChickenScene_load() {}
void ChickenScene_play() {}
void ChickenScene_teardown() {}
