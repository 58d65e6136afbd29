// Output devices: SDL audio, the silent device (a thread that plays into
// nowhere in real time, so cues still come), and the virtual clock's
// recorder, which renders in lockstep with virtual time (timer.cpp).
#include "kit_local.h"
#include "sys/chatter.h"
#include "sys/clock.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

// The silent device keeps up to 30 ms rendered ahead of its clock and tops
// it up every 10 ms, so a late wake-up of its thread (up to 20 ms) never
// holds back the position the program reads; a play or a stop drops what
// was rendered ahead and sounds from the moment it is asked for.
constexpr int SILENT_LEAD_MS = 30;
constexpr int SILENT_WAKE_MS = 10;

static struct {
    SDL_AudioDeviceID device;
    int deviceQueueFrames;                     // what SDL's buffer holds ahead of the listener
    std::atomic<int64_t> callbackFrame;        // frames rendered when the last callback began
    std::atomic<int64_t> callbackNanoseconds;  // steady clock at that moment
    std::thread silentThread;
    std::mutex silentLock;                     // guards silentRunning and silentCut
    std::condition_variable silentWake;
    bool silentRunning;
    bool silentCut;                            // the queue was cut: render again at once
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

// The silent device's clock: frames since its frame 0 sounded.
static int64_t SilentFrameNow()
{
    return (NowNanoseconds() - out.silentStartNanoseconds) * kitSettings.mixRate / 1000000000;
}

static void SilentLoop()
{
    int64_t lead = int64_t(kitSettings.mixRate) * SILENT_LEAD_MS / 1000;
    int64_t wake = int64_t(kitSettings.mixRate) * SILENT_WAKE_MS / 1000;
    std::vector<float> scratch(size_t(lead) * 2);
    // As SDL does for its own audio threads; refused without the right, then
    // the thread simply runs at the usual priority.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    std::unique_lock<std::mutex> lock(out.silentLock);
    while (out.silentRunning) {
        out.silentCut = false;
        lock.unlock();
        int64_t missing;
        while ((missing = SilentFrameNow() + lead - Player_framesRendered()) > 0)
            Player_render(scratch.data(), int(std::min(missing, lead)), 2, kitSettings.mixRate);
        // Wake when what is left ahead of the clock is down to lead - wake,
        // a fixed step from where the rendering ended: an absolute deadline.
        int64_t due = Player_framesRendered() - lead + wake;
        auto deadline = std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(out.silentStartNanoseconds + due * 1000000000 / kitSettings.mixRate));
        lock.lock();
        out.silentWake.wait_until(lock, deadline, [] { return !out.silentRunning || out.silentCut; });
    }
}

void Output_cutQueue()
{
    if (kitSettings.device != KIT_DEVICE_SILENT)
        return;  // a sound card plays out what it was given
    Player_rewind(SilentFrameNow());
    std::lock_guard<std::mutex> lock(out.silentLock);
    out.silentCut = true;
    out.silentWake.notify_one();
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
        out.silentCut = false;
        out.silentThread = std::thread(SilentLoop);
        return true;
    default:
        return OpenDevice();
    }
}

void Output_close()
{
    if (out.silentThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(out.silentLock);
            out.silentRunning = false;
        }
        out.silentWake.notify_one();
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
