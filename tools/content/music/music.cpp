// The three modules of the show, each built from its text score.
#include "content/content.h"
#include "content/music/score.h"

#include <cstdio>

bool Content_writeMusic(const std::string &dir)
{
    // Each pair is the score file read and the archive entry written into dir.
    static const char *const modules[3][2] = {
        {"content/music/kv33tune.score", "kv33tune.xm"},
        {"content/music/kv33tun2.score", "kv33tun2.xm"},
        {"content/music/today.score", "today.xm"},
    };
    // Stops at the first score that fails to load or module that fails to write; modules already
    // written stay in dir.
    for (const auto &m : modules) {
        XmModule module;
        std::string error;
        if (!Score_load(m[0], &module, &error)) {
            fprintf(stderr, "aubade-content: %s\n", error.c_str());
            return false;
        }
        if (!Content_writeFile(dir + "/" + m[1], Xm_writeModule(module)))
            return false;
    }
    return true;
}
