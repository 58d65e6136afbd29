// See timing.h. The callbacks run on the kit's timer; the main thread only
// resets and reads the counters, so relaxed atomics suffice.
#include "timing.h"
#include "music.h"
#include "display/host/host.h"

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
    wavePhase.fetch_add(6, std::memory_order_relaxed);
    frameCount.fetch_add(1, std::memory_order_relaxed);
}

void Timer_frameTickWave10()
{
    wavePhase.fetch_add(10, std::memory_order_relaxed);
    frameCount.fetch_add(1, std::memory_order_relaxed);
}

void Timer_install(uint32_t rate, SoundCallback callback)
{
    if (!Sound_setTimerCallbacks(rate, false, callback, nullptr, nullptr))
        Music_fatal();
}
