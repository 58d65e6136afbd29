// See fatal.h.
#include "fatal.h"

#include <cstdio>
#include <cstdlib>

void Demo_fatal(const char *message)
{
    printf("\n\nFATAL! : %s\n", message);
    exit(1);
}
