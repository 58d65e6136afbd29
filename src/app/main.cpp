// aubade: the demo. Any command-line argument opens the sound setup menu.
#include "demo.h"
#include "display/host/host.h"
#include "sys/fatal.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    Host_init();
    atexit(Host_shutdown);
    return Sys_finishOutput(Demo_run(argc, argv));
}
