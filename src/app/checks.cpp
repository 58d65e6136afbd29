// See checks.h.
#include "checks.h"
#include "display/dpmi.h"
#include "sys/fatal.h"

#include <cstdio>
#include <cstdlib>

// Returns true on failure, the reverse of what the name might suggest. The probe only tests
// whether one contiguous block of that size can be had at this moment, and it frees the block at
// once, so nothing is kept back for later allocations.
bool Demo_checkMemory(size_t bytes)
{
    // Through a volatile pointer, so the compiler cannot drop the pair of calls.
    void *volatile block = malloc(bytes);
    bool failed = block == nullptr;
    free(block);
    return failed;
}

void Demo_checkCpu()
{
    // The class is CL from DPMI function 0x0400 (see dpmi.cpp). A 3 ends the program with status
    // 0, a 4 or 5 prints one line and returns, and any other value returns without printing
    // anything.
    switch (DPMI_processorClass()) {
    case 3:
        printf("*CPU is 80386. I'm terribly sorry, but I won't let this demo run on\n");
        printf(" a 386, due to the fact that it would look really horrible.\n");
        Sys_quit(0);
    case 4:
        printf("CPU is 80486. It may not be perfect...Running it anyway\n");
        return;
    case 5:
        printf("CPU is 80586. This rules. Sit back and enjoy!\n");
        return;
    default:
        return;
    }
}

void Demo_printEndText()
{
    static const char rule[] = "#----------------------------------------------------------------------#\n";
    printf("%s", rule);
    printf("|                     You have been watching an Imra demo              |\n");
    printf("%s", rule);
    printf("\n");
    printf("Fast credits fly to: \n");
    printf("%-30s: %s\n", "All code, 3D scenes, textures", "Halvard");
    printf("%-30s: %s\n", "Weird background noises", "Ragne & Tobias");
    printf("%-30s: %s\n", "3D action, On-Screen GfX", "Sunniva");
    printf("%-30s: %s\n", "On-Screen GfX", "Oskar");
    printf("\n");
    printf("First shown at KV33....\n");
}
