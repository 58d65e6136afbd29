// The credits are not built yet: the part does nothing.
#include "credits.h"

void Credits_run() {}
