// See timing.h. The callbacks run on the kit's timer; the main thread only
// resets and reads the counters, so relaxed atomics suffice.
#include "timing.h"
#include "music.h"
#include "display/host/host.h"
#include "sys/trace.h"

// Keeps the tick counters that timer callbacks advance and a polled copy of the player's status.
// Each call to Music_poll passes a host poll point, reads the status and copies its position,
// pattern, row and sync fields into plain globals. The wait functions spin on those copies.
// Timer_install logs the rate and a name for the callback, then installs the callback as the kit's
// only timer callback.
std::atomic<int32_t> frameCount;
std::atomic<int32_t> wavePhase;
MusicStatus musicStatus;
uint32_t musicPosition;
uint32_t musicPattern;
uint32_t musicRow;
int32_t musicSyncInfo;

void Music_poll()
{
    Host_pollPoint();
    if (!Sound_getPlayStatus(&musicStatus))
        Music_fatal();
    // The status fields are narrowed to uint32_t, so the wait loops below compare unsigned values.
    musicPosition = uint32_t(musicStatus.position);
    musicPattern = uint32_t(musicStatus.pattern);
    musicRow = uint32_t(musicStatus.row);
    musicSyncInfo = musicStatus.syncInfo;
}

void Timer_frameTick()
{
    frameCount.fetch_add(1, std::memory_order_relaxed);
}

void Timer_frameTickWave6()
{
    // These are two separate relaxed adds, so a reader can see wavePhase already raised by 6 while
    // frameCount has not yet moved.
    wavePhase.fetch_add(6, std::memory_order_relaxed);
    frameCount.fetch_add(1, std::memory_order_relaxed);
}

void Timer_frameTickWave10()
{
    wavePhase.fetch_add(10, std::memory_order_relaxed);
    frameCount.fetch_add(1, std::memory_order_relaxed);
}

void Music_waitPosition(uint32_t position)
{
    Trace_event("wait position>=%u begin pos=%u row=%u", position, musicPosition, musicRow);
    while (musicPosition < position)
        Music_poll();
    Trace_event("wait position>=%u end pos=%u row=%u", position, musicPosition, musicRow);
}

void Music_waitRow(uint32_t row)
{
    Trace_event("wait row>=%u begin pos=%u row=%u", row, musicPosition, musicRow);
    while (musicRow < row)
        Music_poll();
    Trace_event("wait row>=%u end pos=%u row=%u", row, musicPosition, musicRow);
}

static const char *CallbackName(SoundCallback callback)
{
    // The check compares function addresses, so only this file's three tick functions get a name
    // in the trace. Any other callback, null included, is traced as "other".
    if (callback == Timer_frameTick)
        return "Timer_frameTick";
    if (callback == Timer_frameTickWave6)
        return "Timer_frameTickWave6";
    if (callback == Timer_frameTickWave10)
        return "Timer_frameTickWave10";
    return "other";
}

void Timer_install(uint32_t rate, SoundCallback callback)
{
    Trace_event("timer rate=%u callback=%s", rate, CallbackName(callback));
    // Only the first callback slot is filled. A rate of 0 makes Sound_setTimerCallbacks fail with
    // kit error 22, which leads here to Music_fatal.
    if (!Sound_setTimerCallbacks(rate, false, callback, nullptr, nullptr))
        Music_fatal();
}
