// "tunnelo.3ds" is not generated yet.
#include "content/scenes/scenes.h"

bool Scenes_writeTunnelObject(const std::string &dir)
{
    return true;
}
