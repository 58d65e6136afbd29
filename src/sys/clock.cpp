// Real and virtual clocks behind one small interface. See clock.h.
#include "clock.h"

#include <cerrno>
#include <chrono>
#include <time.h>

// Either counts wall time from a steady_clock start point or keeps a frame counter that moves only
// through waits. Clock_init must come first, since it zeroes the whole state, listeners included.
// On the virtual clock Clock_waitUntil jumps the counter and hands each listener the span that
// passed; listeners past the fourth are ignored.
constexpr int MAX_LISTENERS = 4;

static struct {
    bool isVirtual;
    std::chrono::steady_clock::time_point start;
    int64_t virtualFrames;
    ClockListener listeners[MAX_LISTENERS];
    int listenerCount;
} clk;

void Clock_init(bool virtualClock)
{
    clk = {};
    clk.isVirtual = virtualClock;
    clk.start = std::chrono::steady_clock::now();
}

bool Clock_isVirtual()
{
    return clk.isVirtual;
}

int64_t Clock_frames()
{
    if (clk.isVirtual)
        return clk.virtualFrames;
    auto elapsed = std::chrono::steady_clock::now() - clk.start;
    // Multiplying before dividing keeps sub-frame precision: one millisecond is 1,000,000 ns *
    // 48000 / 1e9 = 48 frames.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * CLOCK_RATE /
           1000000000;
}

double Clock_seconds()
{
    return double(Clock_frames()) / CLOCK_RATE;
}

void Clock_waitUntil(int64_t frame)
{
    if (!clk.isVirtual) {
        // An absolute deadline on CLOCK_MONOTONIC, which the steady clock
        // reads: a late wake-up is never carried into the next wait.
        int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clk.start.time_since_epoch()).count() +
                     frame * 1000000000 / CLOCK_RATE;
        timespec deadline = {time_t(ns / 1000000000), long(ns % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
        return;
    }
    // A target at or before now changes nothing and calls no listener, so virtual time never goes
    // back and no listener sees an empty span.
    if (frame <= clk.virtualFrames)
        return;
    int64_t from = clk.virtualFrames;
    clk.virtualFrames = frame;
    for (int i = 0; i < clk.listenerCount; i++)
        clk.listeners[i](from, frame);
}

void Clock_wait(int64_t frames)
{
    Clock_waitUntil(Clock_frames() + frames);
}

void Clock_addListener(ClockListener listener)
{
    if (clk.listenerCount < MAX_LISTENERS)
        clk.listeners[clk.listenerCount++] = listener;
}
