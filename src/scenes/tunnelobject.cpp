// The tunnel-object scene is not built yet: its load does nothing.
#include "scenes.h"

void TunnelObjectScene_load() {}
