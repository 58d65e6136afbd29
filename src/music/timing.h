// Frame timing and music sync: the tick counters that the timer callbacks
// advance, and the polled copy of the player's position.
#pragma once
#include "soundkit/soundkit.h"

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> frameCount;  // ticks since the current phase began; +1 per tick
extern std::atomic<int32_t> wavePhase;   // +6 or +10 per tick in the tunnel and wisdom parts
extern MusicStatus musicStatus;          // the status of the last poll
extern uint32_t musicPosition;           // copies of the last poll; kept across module changes
extern uint32_t musicPattern;
extern uint32_t musicRow;
extern int32_t musicSyncInfo;

void Music_poll();
// Waits that test the last polled values first and poll only while the
// condition does not hold, with no pause between polls.
void Music_waitPosition(uint32_t position);  // musicPosition >= position
void Music_waitRow(uint32_t row);            // musicRow >= row
void Timer_frameTick();
void Timer_frameTickWave6();
void Timer_frameTickWave10();
void Timer_install(uint32_t rate, SoundCallback callback);  // rate in thousandths of a hertz
