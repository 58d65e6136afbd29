// Output devices: SDL audio, the silent device (a thread that plays into
// nowhere in real time, so cues still come), and the virtual clock's
// recorder, which renders in lockstep with virtual time (timer.cpp).
#include "kit_local.h"
#include "sys/chatter.h"
#include "sys/clock.h"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <time.h>
#include <vector>

constexpr int SILENT_BLOCK_FRAMES = 128;  // rendered per wake-up of the silent device: 2.7 ms

static struct {
    SDL_AudioDeviceID device;
    int deviceQueueFrames;                     // what SDL's buffer holds ahead of the listener
    std::atomic<int64_t> callbackFrame;        // frames rendered when the last callback began
    std::atomic<int64_t> callbackNanoseconds;  // steady clock at that moment
    std::thread silentThread;
    std::atomic<bool> silentRunning;
    int64_t silentStartNanoseconds;            // steady clock when the silent device's frame 0 sounds
    bool audioSubsystem;
} out;

static int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static void SDLCALL DeviceCallback(void *, Uint8 *stream, int bytes)
{
    out.callbackFrame.store(Player_framesRendered());
    out.callbackNanoseconds.store(NowNanoseconds());
    int frames = bytes / int(sizeof(float)) / kitSettings.channels;
    Player_render(reinterpret_cast<float *>(stream), frames, kitSettings.channels, kitSettings.mixRate);
}

// Sleeps until an absolute time of the steady clock (CLOCK_MONOTONIC), so
// that late wake-ups never add up.
static void SleepUntil(int64_t nanoseconds)
{
    timespec deadline = {time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

static void SilentLoop()
{
    // Small blocks at the mixing rate, each rendered as its time comes: the
    // song advances exactly as it would through a sound card, and a play or a
    // row starts within a block of when it is asked for.
    std::vector<float> scratch(SILENT_BLOCK_FRAMES * 2);
    int64_t frames = 0;
    // As SDL does for its own audio threads; refused without the right, then
    // the thread simply runs at the usual priority.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    while (out.silentRunning.load()) {
        Player_render(scratch.data(), SILENT_BLOCK_FRAMES, 2, kitSettings.mixRate);
        frames += SILENT_BLOCK_FRAMES;
        SleepUntil(out.silentStartNanoseconds + frames * 1000000000 / kitSettings.mixRate);
    }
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

bool Output_detect()
{
    // Probing a machine without sound makes ALSA complain on stderr at
    // length; the answer is all we want, so its chatter goes to the trace.
    Chatter_hush();
    bool found = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && ProbeDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Chatter_release();
    return found;
}

static bool OpenDevice()
{
    // Audio back ends talk on stderr while they look for a server or card.
    Chatter_hush();
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    Chatter_release();
    if (!started)
        return Kit_fail(38);  // Invalid device used
    out.audioSubsystem = true;
    SDL_AudioSpec want = {}, have = {};
    want.freq = kitSettings.mixRate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(kitSettings.channels);
    want.samples = Uint16(kitSettings.bufferFrames);
    want.callback = DeviceCallback;
    const char *name = kitSettings.device == KIT_DEVICE_NAMED ? kitSettings.deviceName.c_str() : nullptr;
    Chatter_hush();
    out.device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    Chatter_release();
    if (out.device == 0)
        return Kit_fail(21);  // Sound Device hardware failure
    out.deviceQueueFrames = have.samples;
    out.callbackFrame = 0;
    out.callbackNanoseconds = NowNanoseconds();
    SDL_PauseAudioDevice(out.device, 0);
    return true;
}

bool Output_open()
{
    switch (kitSettings.device) {
    case KIT_DEVICE_VIRTUAL:
        return true;
    case KIT_DEVICE_SILENT:
        out.silentStartNanoseconds = NowNanoseconds();
        out.silentRunning = true;
        out.silentThread = std::thread(SilentLoop);
        return true;
    default:
        return OpenDevice();
    }
}

void Output_close()
{
    if (out.silentThread.joinable()) {
        out.silentRunning = false;
        out.silentThread.join();
    }
    Chatter_hush();
    if (out.device)
        SDL_CloseAudioDevice(out.device);
    out.device = 0;
    if (out.audioSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    out.audioSubsystem = false;
    Chatter_release();
}

int64_t Output_heardFrame()
{
    int64_t rendered = Player_framesRendered();
    if (kitSettings.device == KIT_DEVICE_SILENT) {
        // The device's own clock, never past what was rendered for it.
        int64_t elapsed = NowNanoseconds() - out.silentStartNanoseconds;
        return std::max<int64_t>(0, std::min(elapsed * kitSettings.mixRate / 1000000000, rendered - 1));
    }
    if (!out.device)
        return rendered - 1;  // lockstep: the last frame rendered is the one sounding
    // The block of the last callback starts sounding once the device's buffer
    // ahead of it has played; from then on the listener moves in real time.
    int64_t elapsed = NowNanoseconds() - out.callbackNanoseconds.load();
    int64_t heard = out.callbackFrame.load() - out.deviceQueueFrames + elapsed * kitSettings.mixRate / 1000000000;
    return std::max<int64_t>(0, std::min(heard, rendered - 1));
}
