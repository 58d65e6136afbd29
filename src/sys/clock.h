// The program's clock. On the real clock time is the wall clock and waits
// sleep; on the virtual clock time is a count of audio frames that moves only
// when the program waits, so a run gives the same frames and sound anywhere.
#pragma once
#include <cstdint>

constexpr int CLOCK_RATE = 48000;  // audio frames per second; the virtual clock's unit

// Called on the virtual clock whenever time moves from one frame count to a
// later one; the sound kit fires its timer ticks and renders audio here.
typedef void (*ClockListener)(int64_t from, int64_t to);

void Clock_init(bool virtualClock);  // time starts at 0
bool Clock_isVirtual();
int64_t Clock_frames();              // time since start, in audio frames
double Clock_seconds();              // time since start
void Clock_wait(int64_t frames);     // real: sleep that long; virtual: advance
void Clock_waitUntil(int64_t frame); // as Clock_wait, to an absolute time
void Clock_addListener(ClockListener listener);
