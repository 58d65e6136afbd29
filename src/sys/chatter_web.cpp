// Library chatter in a web page. See chatter.h. The page links no library
// that prints on its own (no SDL, no ALSA, no sound server), and stderr goes
// to the browser's console: there is nothing to take over or to hush.
#include "chatter.h"

void Chatter_init()
{
}

void Chatter_hush()
{
}

void Chatter_release()
{
}
