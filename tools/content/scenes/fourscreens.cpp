// "4screens.3ds" is not generated yet.
#include "content/scenes/scenes.h"

bool Scenes_writeFourScreens(const std::string &dir)
{
    return true;
}
