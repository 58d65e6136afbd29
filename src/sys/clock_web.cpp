// The clock in a web page. See clock.h.
//
// Time is the page's audio clock (the sound the listener hears now, as the
// page's glue reads it from Web Audio), so that timer ticks, frames and the
// music keep one time. The program's loops block, but the browser needs the
// thread back to paint, take keys and play sound: every wait suspends the
// program (Asyncify) and resumes it from a browser task once the time has
// come. Listeners hear of the time that passed at every wait, as on the
// virtual clock; the sound kit fires its ticks and feeds the output there.
#include "clock.h"

#include <emscripten.h>

constexpr int MAX_LISTENERS = 4;

// Seconds since the show started, never going back.
EM_JS(double, WebClock_seconds, (), { return Module.aubade.clockSeconds(); });
// Gives the thread to the browser for about that many milliseconds (0: only
// long enough for whatever is waiting to run).
EM_ASYNC_JS(void, WebClock_yield, (double milliseconds), { await Module.aubade.yieldFor(milliseconds); });

static struct {
    int64_t told;  // the time listeners last heard of
    ClockListener listeners[MAX_LISTENERS];
    int listenerCount;
} clk;

void Clock_init(bool virtualClock)
{
    // The page has one clock, the audio's: a virtual one is a tool's, not a page's.
    clk = {};
}

bool Clock_isVirtual()
{
    return false;
}

int64_t Clock_frames()
{
    return int64_t(WebClock_seconds() * CLOCK_RATE);
}

double Clock_seconds()
{
    return double(Clock_frames()) / CLOCK_RATE;
}

static void TellListeners(int64_t now)
{
    if (now <= clk.told)
        return;
    int64_t from = clk.told;
    clk.told = now;
    for (int i = 0; i < clk.listenerCount; i++)
        clk.listeners[i](from, now);
}

void Clock_waitUntil(int64_t frame)
{
    // Even a wait that is already over yields once: a program that falls
    // behind still lets the page paint and hear keys.
    int64_t now = Clock_frames();
    TellListeners(now);
    double milliseconds = now < frame ? double(frame - now) * 1000 / CLOCK_RATE : 0;
    for (;;) {
        WebClock_yield(milliseconds);
        now = Clock_frames();
        TellListeners(now);
        if (now >= frame)
            return;
        milliseconds = double(frame - now) * 1000 / CLOCK_RATE;
    }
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
