// The kit's timer in a web page: no thread, ticks fall on the page's audio
// clock. At every wait of the program the clock tells how far time came
// (clock_web.cpp), and every tick due by then fires, in order, at its own
// frame of the schedule: a late wait makes late ticks, never lost ones.
#include "kit_local.h"
#include "sys/clock.h"

static struct {
    SoundCallback callback;  // the first callback; the others are never used
    uint32_t rate;           // thousandths of a hertz; 0 = no timer installed
    int64_t origin;          // ticks fall at origin + index * CLOCK_RATE * 1000 / rate
    int64_t index;
    bool listening;
} timer;

static int64_t NextTickFrame()
{
    return timer.origin + (timer.index * int64_t(CLOCK_RATE) * 1000 + timer.rate - 1) / timer.rate;
}

static void Listen(int64_t from, int64_t to)
{
    // A callback may install a new rate; the loop then follows the new schedule.
    while (timer.rate && NextTickFrame() <= to) {
        timer.index++;
        if (timer.callback)
            timer.callback();
    }
}

void Timer_start()
{
    timer.rate = 0;
    timer.callback = nullptr;
    if (!timer.listening)
        Clock_addListener(Listen);
    timer.listening = true;
}

void Timer_stop()
{
    timer.rate = 0;
}

bool Sound_setTimerCallbacks(uint32_t rate, bool displaySync, SoundCallback first, SoundCallback second,
                             SoundCallback third)
{
    if (rate == 0)
        return Kit_fail(22);  // Invalid function arguments
    timer.rate = rate;
    timer.callback = first;
    timer.origin = Clock_frames();
    timer.index = 1;
    return true;
}
