// The sound kit's life: start-up, detection, initialisation and close.
#include "kit_local.h"
#include "sys/clock.h"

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

bool Sound_detect()
{
    // On the virtual clock the recorder is the device: the same on every machine.
    if (Clock_isVirtual())
        return true;
    bool found = Output_detect();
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
