// The sound kit's life: start-up, detection, initialisation and close.
#include "kit_local.h"
#include "sys/chatter.h"
#include "sys/clock.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

KitSettings kitSettings;
int kitLastError;
std::mutex kitPlayerLock;
static bool initialised;
static int detected = -1;  // result of the last detection, -1 before any

bool Kit_fail(int code)
{
    kitLastError = code;
    return false;
}

int Sound_lastError()
{
    return kitLastError;
}

void Sound_startup()
{
    kitSettings = {KIT_DEVICE_UNCHOSEN, "", 44100, 2, 1024};
    kitLastError = 0;
    detected = -1;
}

static bool ProbeDevice()
{
    const char *driver = SDL_GetCurrentAudioDriver();
    bool found = false;
    if (driver && strcmp(driver, "dummy") != 0 && strcmp(driver, "disk") != 0) {
        // A driver may list outputs it cannot open: only an opened device counts.
        SDL_AudioSpec want = {};
        want.freq = kitSettings.mixRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (id != 0) {
            SDL_CloseAudioDevice(id);
            found = true;
        }
    }
    return found;
}

bool Sound_detect()
{
    // On the virtual clock the recorder is the device: the same on every machine.
    if (Clock_isVirtual())
        return true;
    // Probing a machine without sound makes ALSA complain on stderr at
    // length; the answer is all we want, so its chatter goes to the trace.
    Chatter_hush();
    bool found = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && ProbeDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Chatter_release();
    detected = found;
    return found;
}

static void CloseAtExit()
{
    if (initialised)
        Sound_close();
}

bool Sound_init()
{
    if (initialised)
        return Kit_fail(41);  // Device is busy
    if (Clock_isVirtual()) {
        kitSettings.device = KIT_DEVICE_VIRTUAL;
        kitSettings.mixRate = CLOCK_RATE;
        kitSettings.channels = 2;
    } else if (kitSettings.device == KIT_DEVICE_UNCHOSEN) {
        bool found = detected >= 0 ? detected == 1 : Sound_detect();
        kitSettings.device = found ? KIT_DEVICE_SYSTEM : KIT_DEVICE_SILENT;
    }
    Player_reset();
    if (!Output_open())
        return false;
    Timer_start();
    initialised = true;
    // The timer and the silent device run threads that must be stopped
    // before the program's statics go away, on whatever path it ends. A
    // handler registered now runs before the destructors of older statics.
    static bool closeAtExit;
    if (!closeAtExit)
        atexit(CloseAtExit);
    closeAtExit = true;
    return true;
}

bool Sound_close()
{
    if (!initialised)
        return Kit_fail(20);  // Sound Device channels not open
    Timer_stop();
    Output_close();
    initialised = false;
    return true;
}
