// The setup menu in a web page. See soundkit.h. A page has no terminal to
// draw the menu in, and its one sound output is the page's own: as on a
// machine without a terminal, the menu is as if cancelled and the defaults hold.
#include "kit_local.h"

bool Sound_setupMenu()
{
    return Kit_fail(0);
}
