// "word.3ds" is not generated yet.
#include "content/scenes/scenes.h"

bool Scenes_writeWord(const std::string &dir)
{
    return true;
}
