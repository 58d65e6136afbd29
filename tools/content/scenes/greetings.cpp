// "greet.3ds" is not generated yet.
#include "content/scenes/scenes.h"

bool Scenes_writeGreetings(const std::string &dir)
{
    return true;
}
