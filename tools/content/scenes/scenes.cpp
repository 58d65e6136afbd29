/*
 * Writes each scene file into dir. && stops at the first failure, so later files are not written.
 * The opening and closing scenes are built and encoded here.
 */
#include "content/content.h"
#include "content/scenes/closing.h"
#include "content/scenes/scenes.h"

bool Content_writeScenes(const std::string &dir)
{
    return Content_writeFile(dir + "/start.3ds", TdsWriter_build(Scenes_buildOpening())) &&
           Content_writeFile(dir + "/theend.3ds", TdsWriter_build(Scenes_buildClosing())) &&
           Scenes_writeGreetings(dir) && Scenes_writeFourScreens(dir) && Scenes_writeWord(dir) &&
           Scenes_writeChicken(dir) && Scenes_writeTunnelObject(dir);
}
