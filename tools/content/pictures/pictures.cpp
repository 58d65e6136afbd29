// The pictures and tunnel maps are not generated yet.
#include "content/content.h"

bool Content_writePictures(const std::string &dir)
{
    return true;
}
