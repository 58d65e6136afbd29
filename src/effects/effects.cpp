// The effects are not built yet: their parts do nothing.
#include "effects.h"

void Multi_run() {}
void Plasma_run() {}
void Tunnel_run() {}
void Wisdom_run() {}
