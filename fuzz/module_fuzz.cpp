// The music path from arbitrary module bytes: the entry is extracted to the
// private directory, loaded by the sound kit and, when it is an XM module,
// played on the virtual clock with a timer running and the position polled,
// then faded, stopped and freed, as the show does with each of its modules.
#include "archive/archive.h"
#include "sys/dosfile.h"
#include "display/host/host.h"
#include "music/music.h"
#include "music/timing.h"

#include <cstdlib>
#include <cstring>

static const ModuleSpec spec = {"fuzz.xm", "C:\\fuzz.xm", "c:\\fuzz.xm"};

static void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("AUBADE_CLOCK", "virtual", 1);
    setenv("AUBADE_VIDEO", "none", 1);
    Host_init();
    Music_startup(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    // A one-entry archive over the bytes, so that extraction is the show's.
    archiveSize = int32_t(size);
    archiveData = (uint8_t *)malloc(size ? size : 1);
    memcpy(archiveData, data, size);
    ArchiveEntry entry = {.name = "fuzz.xm", .offset = 0, .length = int32_t(size)};
    archiveDirectory = &entry;
    archiveEntryCount = 1;

    Archive_extract(spec.entryName, spec.extractPath, archiveData);
    currentModule = Sound_loadModule(spec.loadPath);
    Dos_remove(spec.loadPath);
    if (currentModule) {
        Music_play();
        Timer_install(70000, Timer_frameTick);
        frameCount = 0;
        for (int ms = 0; ms < 40; ms++)
            Music_poll();
        Check(frameCount >= 2);
        Sound_setMusicVolume(16);
        Host_delay(20);
        Music_stopAndFree();
    } else {
        Check(Sound_lastError() == 15);  // Invalid module file
    }

    archiveDirectory = nullptr;
    archiveEntryCount = 0;
    free(archiveData);
    archiveData = nullptr;
    return 0;
}
