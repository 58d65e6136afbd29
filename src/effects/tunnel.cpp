// The tunnel is not built yet: the part does nothing.
#include "effects.h"

void Tunnel_run() {}
