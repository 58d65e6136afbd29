// What the sound kit's files share among themselves; never included from
// outside src/music/soundkit.
#pragma once
#include "soundkit.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

enum KitDevice {
    KIT_DEVICE_UNCHOSEN,  // start-up default: initialisation uses what detection found
    KIT_DEVICE_SILENT,    // plays in real time into nowhere
    KIT_DEVICE_SYSTEM,    // SDL's default output
    KIT_DEVICE_NAMED,     // one of the outputs SDL lists, by name
    KIT_DEVICE_VIRTUAL,   // the virtual clock's recorder: rendered in lockstep with time
};

struct KitSettings {
    KitDevice device;
    std::string deviceName;  // KIT_DEVICE_NAMED only
    int mixRate;             // frames per second
    int channels;            // 1 or 2
    int bufferFrames;        // output buffer, frames
};

extern KitSettings kitSettings;
extern int kitLastError;
extern std::mutex kitPlayerLock;  // held by whoever renders, and by load, volume and stop

bool Kit_fail(int code);  // sets the last error, returns false

// The player (player.cpp): renders the playing module, or silence, in blocks
// of at most 256 frames on the virtual clock and 32 on real devices,
// publishing where the song was at each block's start.
void Player_reset();
void Player_render(float *out, int frames, int channels, int rate);  // takes kitPlayerLock
int64_t Player_framesRendered();
void Player_rewind(int64_t frame);  // under kitPlayerLock: frames from there on are rendered again
MusicStatus Player_statusAt(int64_t frame);  // the stamp of the block holding that frame

// Output (output.cpp): the device that pulls audio from the player.
bool Output_detect();  // true when a real output opens
bool Output_open();    // per kitSettings; sets the error on failure
void Output_close();
int64_t Output_heardFrame();  // the frame the listener hears now
void Output_cutQueue();       // under kitPlayerLock, after a play or a stop: see output.cpp

// Timer (timer.cpp).
void Timer_start();
void Timer_stop();
void Timer_advanceVirtual(int64_t from, int64_t to);  // ticks and audio in lockstep
