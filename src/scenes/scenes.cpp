// The scenes are not built yet: their steps do nothing, so the show runs
// through its music with an empty screen.
#include "scenes.h"

void WordScene_load() {}
void ChickenScene_load() {}
void ChickenScene_play() {}
void ChickenScene_teardown() {}
void TunnelObjectScene_load() {}
