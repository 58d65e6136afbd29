// The word scene is not built yet: its load does nothing.
#include "scenes.h"

void WordScene_load() {}
