// aubade-content OUTDIR [--sheet FILE]: writes every entry of the default data
// archive; with --sheet, also a PNG contact sheet of the generated pictures.
#include "content.h"
#include "pictures/pictures.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    std::string dir, sheet;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
            sheet = argv[++i];
        else if (dir.empty() && argv[i][0] != '-')
            dir = argv[i];
        else
            dir.clear(), i = argc;
    }
    if (dir.empty()) {
        fprintf(stderr, "usage: aubade-content OUTDIR [--sheet FILE]\n");
        return 1;
    }
    mkdir(dir.c_str(), 0755);
    bool ok = Content_writePictures(dir);
    if (ok && !sheet.empty())
        ok = Pictures_writeSheet(generatedPictures, sheet);
    ok = ok && Content_writeMusic(dir) && Content_writeScenes(dir);
    return ok ? 0 : 1;
}
