// "chicke82.3ds" is not generated yet.
#include "content/scenes/scenes.h"

bool Scenes_writeChicken(const std::string &dir)
{
    return true;
}
