// A silent stand-in for the sound kit: it accepts every call, checks that a
// module file exists, and reports nothing playing. The player comes next.
#include "soundkit.h"
#include "display/host/dosfile.h"

#include <cstdio>

struct SoundModule {
    int unused;
};

static int lastError;
static SoundModule theModule;

void Sound_startup() { lastError = 0; }
bool Sound_detect() { return true; }
bool Sound_setupMenu() { return true; }
bool Sound_init() { return true; }
bool Sound_close() { return true; }
int Sound_lastError() { return lastError; }

bool Sound_setTimerCallbacks(uint32_t rate, bool displaySync, SoundCallback first, SoundCallback second,
                             SoundCallback third)
{
    return true;
}

SoundModule *Sound_loadModule(const char *path)
{
    FILE *f = Dos_open(path, "rb");
    if (!f) {
        lastError = 23;  // File does not exist
        return nullptr;
    }
    fclose(f);
    return &theModule;
}

bool Sound_playModule(SoundModule *module, int extraChannels) { return true; }
bool Sound_stopModule(SoundModule *module) { return true; }
bool Sound_freeModule(SoundModule *module) { return true; }

bool Sound_getPlayStatus(MusicStatus *status)
{
    *status = {};
    return true;
}

bool Sound_setMusicVolume(int volume) { return true; }
