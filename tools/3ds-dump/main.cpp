// 3ds-dump FILE.3ds [T]: what the 3D kit reads from a scene, one item per
// line; with a time, also every vertex in world space and the camera then.
#include "scenes/kit3d/kit3d_dump.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: 3ds-dump FILE.3ds [T]\n");
        return 1;
    }
    return Kit_dumpScene(argv[1], argc > 2, argc > 2 ? float(atof(argv[2])) : 0.0f, stdout);
}
