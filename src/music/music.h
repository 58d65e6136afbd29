// Music control: the sound kit's start-up, one module at a time from the
// archive, its play, fade-out, stop and free. Every kit failure is fatal.
#pragma once
#include "soundkit/soundkit.h"

// One row of the entry's music table: both paths name the same file.
struct ModuleSpec {
    const char *entryName;
    const char *extractPath;
    const char *loadPath;
};

extern SoundModule *currentModule;  // the module loaded last; never cleared

void Music_startup(int argc);
void Music_loadModule(const ModuleSpec &spec);
void Music_play();
void Music_fadeOut();
void Music_stopAndFree();
[[noreturn]] void Music_fatal();
