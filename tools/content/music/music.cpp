// Until the modules are composed, each music entry is an empty stand-in, so
// that the archive holds every module the show loads.
#include "content/content.h"

bool Content_writeMusic(const std::string &dir)
{
    for (const char *name : {"kv33tune.xm", "kv33tun2.xm", "today.xm"})
        if (!Content_writeFile(dir + "/" + name, {}))
            return false;
    return true;
}
