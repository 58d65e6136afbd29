// The host around the virtual PC: settings from the environment, the safe
// points at which the window is served and time moves, and the keystroke.
//
// Safe points are the calls every loop of the program makes at least once per
// pass: the key test, the music poll, the millisecond delay and the end of a
// full DAC pass. Only there are window events read and frames presented, so a
// frame is never shown half drawn or with a half-written palette.
#pragma once

void Host_init();                  // reads AUBADE_VIDEO, AUBADE_SCALE (sharp, nearest, linear, crt), AUBADE_KEY_AT, AUBADE_CLOCK, AUBADE_TRACE
void Host_shutdown();              // closes the window and the trace
bool Host_keyTest();               // INT 21h function 0Bh: paces to the display; true once a key came
void Host_pollPoint();             // a music poll: about a millisecond
void Host_delay(int milliseconds);
void Host_dacPassEnd();            // DAC entry 255 was written
void Host_modeChanged();           // after a BIOS or VBE mode set
void Host_cursorChanged(bool visible);
void Host_pressKey();              // a keystroke arrives; nothing ever takes it back
void Host_setKeyAt(double seconds);  // a scripted keystroke at this clock time; < 0 for none
