// aubade-content OUTDIR: writes every entry of the default data archive.
#include "content.h"

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: aubade-content OUTDIR\n");
        return 1;
    }
    std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);
    bool ok = Content_writePictures(dir) && Content_writeMusic(dir) && Content_writeScenes(dir);
    return ok ? 0 : 1;
}
