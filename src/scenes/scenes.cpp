// The scenes are not built yet: their steps do nothing, so the show runs
// through its music with an empty screen.
#include "scenes.h"

void GreetingsScene_load() {}
void GreetingsScene_play() {}
void GreetingsScene_teardown() {}
void FourScreensScene_load() {}
void FourScreensScene_play() {}
void FourScreensScene_teardown() {}
void WordScene_load() {}
void ChickenScene_load() {}
void ChickenScene_play() {}
void ChickenScene_teardown() {}
void TunnelObjectScene_load() {}
