// See music.h.
#include "music.h"
#include "archive/archive.h"
#include "display/host/host.h"
#include "display/video.h"
#include "sys/dosfile.h"
#include "sys/fatal.h"
#include "sys/trace.h"

#include <cstdio>
#include <cstdlib>

// Set by Music_loadModule; Music_play and Music_stopAndFree act on it, so a module must be loaded
// before either runs.
SoundModule *currentModule;

// Switches to text mode first so the message can be seen, then closes the sound and quits with
// code 255.
void Music_fatal()
{
    Video_setTextMode();
    printf("Sound error: %s\n", Sound_errorMessage(Sound_lastError()));
    Sound_close();
    Sys_quit(255);
}

void Music_startup(int argc)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    Sound_startup();
    // The setup menu opens when any argument is given or no sound device is detected.
    bool menuOpened = argc > 1 || !Sound_detect();
    if (menuOpened && !Sound_setupMenu()) {
        if (Sound_lastError() != 0)
            Music_fatal();
        printf("User exit!\n");
    }
    if (!Sound_init())
        Music_fatal();
}

void Music_loadModule(const ModuleSpec &spec)
{
    Archive_extract(spec.entryName, spec.extractPath, archiveData);
    Trace_event("module load %s", spec.entryName);
    currentModule = Sound_loadModule(spec.loadPath);
    if (!currentModule)
        Music_fatal();
    Dos_remove(spec.loadPath);
}

void Music_play()
{
    Trace_event("module play");
    if (!Sound_playModule(currentModule, 0))
        Music_fatal();
}

void Music_fadeOut()
{
    Trace_event("module fadeout");
    // 64 steps of 10 ms: volume 64 down to 1 over about 640 ms.
    for (int i = 0; i < 64; i++) {
        Sound_setMusicVolume(64 - i);
        Host_delay(10);
    }
}

void Music_stopAndFree()
{
    Trace_event("module stop");
    // The module is stopped before it is freed.
    if (!Sound_stopModule(currentModule))
        Music_fatal();
    if (!Sound_freeModule(currentModule))
        Music_fatal();
}
