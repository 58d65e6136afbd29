// 3ds-dump FILE.3ds [T]: what the 3D kit reads from a scene, one item per
// line; with a time, also every vertex in world space and the camera then.
#include "scenes/kit3d/kit3d_dump.h"
#include "sys/fatal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: 3ds-dump FILE.3ds [T]\n");
        return 1;
    }
    float time = 0;
    if (argc > 2) {
        char *end;
        time = strtof(argv[2], &end);
        if (end == argv[2] || *end || !std::isfinite(time)) {
            fprintf(stderr, "3ds-dump: the time \"%s\" is not a number\n", argv[2]);
            return 1;
        }
    }
    return Sys_finishOutput(Kit_dumpScene(argv[1], argc > 2, time, stdout));
}
