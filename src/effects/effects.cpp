// The effects are not built yet: their parts do nothing.
#include "effects.h"

void Tunnel_run() {}
void Wisdom_run() {}
