// The wisdom sequence is not built yet: the part does nothing.
#include "effects.h"

void Wisdom_run() {}
