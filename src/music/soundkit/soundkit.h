// The sound kit: XM module playback, the sound device and the timer that
// calls the program's tick callback. Every operation but the queries returns
// true on success; a failure leaves a code for Sound_lastError.
#pragma once
#include <cstdint>

typedef void (*SoundCallback)();

// The player's state: song position (index into the order list), pattern,
// row and the last sync value; with nothing playing the first three are 0.
struct MusicStatus {
    int32_t position;
    int32_t pattern;
    int32_t row;
    int32_t syncInfo;
};

struct SoundModule;

constexpr int SOUND_ERROR_COUNT = 48;

void Sound_startup();                      // defaults: no device chosen, 44100 Hz
bool Sound_detect();                       // true only for a device other than the silent one
bool Sound_setupMenu();                    // false when cancelled (error 0) or on error
bool Sound_init();                         // opens the device and starts the timer
bool Sound_close();
int Sound_lastError();
const char *Sound_errorMessage(int code);  // the kit's text for a code 0..47
// rate in thousandths of a hertz; only the first callback is used by the program
bool Sound_setTimerCallbacks(uint32_t rate, bool displaySync, SoundCallback first, SoundCallback second,
                             SoundCallback third);
SoundModule *Sound_loadModule(const char *path);  // nullptr on failure
bool Sound_playModule(SoundModule *module, int extraChannels);
bool Sound_stopModule(SoundModule *module);
bool Sound_freeModule(SoundModule *module);
bool Sound_getPlayStatus(MusicStatus *status);
bool Sound_setMusicVolume(int volume);     // 0..64, 64 = full

// The virtual clock's recorder hands every rendered block here: interleaved
// stereo floats at the clock's rate, in order, with nothing left out.
typedef void (*SoundCapture)(const float *stereo, int frames);
void Sound_setCapture(SoundCapture capture);
