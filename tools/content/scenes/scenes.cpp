// The 3D scenes are not generated yet.
#include "content/content.h"

bool Content_writeScenes(const std::string &dir)
{
    return true;
}
