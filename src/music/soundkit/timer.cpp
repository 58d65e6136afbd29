// The kit's timer: it calls the installed callback at the installed rate.
// On the real clock a thread keeps absolute deadlines, so ticks never drift;
// on the virtual clock ticks fire at their exact frame as time is advanced,
// with the audio rendered up to each tick first.
#include "kit_local.h"
#include "sys/clock.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

static struct {
    std::mutex lock;  // guards the schedule against the timer thread
    std::condition_variable changed;
    SoundCallback callback;   // the first callback; the others are never used
    uint32_t rate;            // thousandths of a hertz; 0 = no timer installed
    uint64_t generation;      // bumped by every installation
    std::thread thread;
    bool running;
    // Virtual clock: ticks fall at origin + index * CLOCK_RATE * 1000 / rate.
    int64_t origin;
    int64_t index;
    bool listening;
    std::vector<float> audio;
} timer;

static SoundCapture capture;

void Sound_setCapture(SoundCapture fn)
{
    capture = fn;
}

static void TimerLoop()
{
    using namespace std::chrono;
    std::unique_lock<std::mutex> lock(timer.lock);
    uint64_t generation = ~uint64_t(0);
    steady_clock::time_point start;
    int64_t ticks = 0;
    while (timer.running) {
        if (timer.rate == 0) {
            timer.changed.wait(lock);
            continue;
        }
        if (generation != timer.generation) {
            // A new rate applies at once: its first tick is one period from now.
            generation = timer.generation;
            start = steady_clock::now();
            ticks = 1;
        }
        auto deadline = start + nanoseconds(ticks * int64_t(1000000000000) / timer.rate);
        if (timer.changed.wait_until(lock, deadline) == std::cv_status::timeout && generation == timer.generation &&
            timer.running) {
            SoundCallback callback = timer.callback;
            ticks++;
            lock.unlock();
            if (callback)
                callback();
            lock.lock();
        }
    }
}

static int64_t NextTickFrame()
{
    return timer.origin + (timer.index * int64_t(CLOCK_RATE) * 1000 + timer.rate - 1) / timer.rate;
}

static void RenderVirtual(int64_t frames)
{
    while (frames > 0) {
        int n = int(std::min<int64_t>(frames, 4096));
        timer.audio.resize(size_t(n) * 2);
        Player_render(timer.audio.data(), n, 2, CLOCK_RATE);
        if (capture)
            capture(timer.audio.data(), n);
        frames -= n;
    }
}

void Timer_advanceVirtual(int64_t from, int64_t to)
{
    if (kitSettings.device != KIT_DEVICE_VIRTUAL)
        return;
    int64_t t = Player_framesRendered();
    while (t < to) {
        int64_t next = timer.rate ? NextTickFrame() : to;
        int64_t target = std::min(to, next);
        RenderVirtual(target - t);
        t = target;
        if (timer.rate && t == next) {
            timer.index++;
            if (timer.callback)
                timer.callback();
        }
    }
}

static void Listen(int64_t from, int64_t to)
{
    Timer_advanceVirtual(from, to);
}

void Timer_start()
{
    timer.rate = 0;
    timer.callback = nullptr;
    if (Clock_isVirtual()) {
        if (!timer.listening)
            Clock_addListener(Listen);
        timer.listening = true;
        // The recorder's audio starts now; what came before was silence.
        RenderVirtual(Clock_frames() - Player_framesRendered());
        return;
    }
    timer.running = true;
    timer.thread = std::thread(TimerLoop);
}

void Timer_stop()
{
    {
        std::lock_guard<std::mutex> lock(timer.lock);
        timer.running = false;
        timer.rate = 0;
    }
    timer.changed.notify_all();
    if (timer.thread.joinable())
        timer.thread.join();
}

bool Sound_setTimerCallbacks(uint32_t rate, bool displaySync, SoundCallback first, SoundCallback second,
                             SoundCallback third)
{
    if (rate == 0)
        return Kit_fail(22);  // Invalid function arguments
    {
        std::lock_guard<std::mutex> lock(timer.lock);
        timer.rate = rate;
        timer.callback = first;
        timer.generation++;
        timer.origin = Clock_frames();
        timer.index = 1;
    }
    timer.changed.notify_all();
    return true;
}
