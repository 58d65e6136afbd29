// See host.h.
#include "host.h"
#include "present.h"
#include "vpc.h"
#include "sys/chatter.h"
#include "sys/clock.h"
#include "sys/fatal.h"
#include "sys/signals.h"
#include "sys/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

constexpr int VIRTUAL_FRAME_RATE = 70;  // the virtual clock's display: VGA mode 13h

static struct {
    bool keyPressed;
    double keyAt;                  // scripted key time in seconds, < 0 for none
    bool keyTestSincePass;         // a key test came since the last full DAC pass
    int64_t nextRefresh;           // clock frames: the real clock's next display refresh
    int64_t framePeriod;           // clock frames between display refreshes (real clock)
    int64_t virtualFrame;          // the virtual display's frame number
} host;

void Host_setKeyAt(double seconds)
{
    host.keyAt = seconds;
}

void Host_init()
{
    Sys_init();  // before any file is opened
    const char *clockName = getenv("AUBADE_CLOCK");
    Clock_init(clockName && !strcmp(clockName, "virtual"));
    Chatter_init();
    host = {};
    host.keyAt = -1;
    const char *keyAt = getenv("AUBADE_KEY_AT");
    if (keyAt && *keyAt) {
        // A mistyped time would otherwise press the key at once.
        char *end;
        errno = 0;
        host.keyAt = strtod(keyAt, &end);
        if (end == keyAt || *end || errno || !std::isfinite(host.keyAt) || host.keyAt < 0) {
            fprintf(stderr, "AUBADE_KEY_AT wants a number of seconds, not %s\n", keyAt);
            Sys_quit(1);
        }
    }

    PresentVideo video = PRESENT_WINDOW;
    const char *v = getenv("AUBADE_VIDEO");
    if (v && !strcmp(v, "none"))
        video = PRESENT_NONE;
    else if (v && !strcmp(v, "fullscreen"))
        video = PRESENT_FULLSCREEN;
    PresentScale scale = PRESENT_SHARP;
    const char *s = getenv("AUBADE_SCALE");
    if (s && !strcmp(s, "nearest"))
        scale = PRESENT_NEAREST;
    else if (s && !strcmp(s, "linear"))
        scale = PRESENT_LINEAR;
    else if (s && !strcmp(s, "crt"))
        scale = PRESENT_CRT;
    Present_init(video, scale);
    Trace_open(getenv("AUBADE_TRACE"));

    Vpc_reset();
    host.framePeriod = CLOCK_RATE / VIRTUAL_FRAME_RATE;
}

void Host_shutdown()
{
    Present_shutdown();
    Trace_close();
}

void Host_pressKey()
{
    if (host.keyPressed)
        return;
    host.keyPressed = true;
    Trace_event("key");
}

// Window events, Ctrl+C and the scripted key time, at every safe point.
static void ServeEvents()
{
    if (Present_pumpEvents() || Sys_interrupts() > 0)
        Host_pressKey();
    if (host.keyAt >= 0 && Clock_seconds() >= host.keyAt)
        Host_pressKey();
}

// After a refresh on the real clock: the next one. A window whose present
// waited for the retrace sets the rhythm from the moment it returned; with
// nothing to wait for, refreshes keep a fixed grid, so a late wake-up is never
// carried into the next, and a frame drawn too slowly starts the grid anew.
static void ScheduleRefresh()
{
    int64_t now = Clock_frames();
    if (Present_waitsForRetrace() || now >= host.nextRefresh + host.framePeriod)
        host.nextRefresh = now + host.framePeriod;
    else
        host.nextRefresh += host.framePeriod;
}

// One display refresh: the virtual clock moves to its next frame boundary;
// the real clock waits out the rest of the refresh period, then presents.
static void NextFrame()
{
    if (Clock_isVirtual()) {
        host.virtualFrame++;
        Clock_waitUntil(host.virtualFrame * CLOCK_RATE / VIRTUAL_FRAME_RATE);
        Present_frame();
    } else {
        // A present that waits for the retrace is begun a millisecond early.
        Clock_waitUntil(host.nextRefresh - (Present_waitsForRetrace() ? CLOCK_RATE / 1000 : 0));
        Present_frame();
        ScheduleRefresh();
    }
    ServeEvents();
}

// At the other safe points a frame is shown only when one is due.
static void FrameIfDue()
{
    if (Clock_isVirtual()) {
        while (Clock_frames() >= (host.virtualFrame + 1) * CLOCK_RATE / VIRTUAL_FRAME_RATE) {
            host.virtualFrame++;
            Present_frame();
        }
    } else if (Clock_frames() >= host.nextRefresh) {
        Present_frame();
        ScheduleRefresh();
    }
    ServeEvents();
}

bool Host_keyTest()
{
    host.keyTestSincePass = true;
    NextFrame();
    return host.keyPressed;
}

void Host_dacPassEnd()
{
    // Loops that only step a fade never test the key: pace them here instead.
    if (!host.keyTestSincePass)
        NextFrame();
    host.keyTestSincePass = false;
}

void Host_pollPoint()
{
    Clock_wait(CLOCK_RATE / 1000);
    FrameIfDue();
}

void Host_delay(int milliseconds)
{
    Clock_wait(int64_t(milliseconds) * CLOCK_RATE / 1000);
    FrameIfDue();
}

void Host_modeChanged()
{
    Present_modeChanged();
    double rate = Present_refreshRate();
    host.framePeriod = int64_t(CLOCK_RATE / (rate > 0 ? rate : VIRTUAL_FRAME_RATE));
    ServeEvents();
}

void Host_cursorChanged(bool visible)
{
    // The text console is the terminal: show or hide its cursor the same way.
    if (Vpc_display().mode == VPC_MODE_TEXT && isatty(STDOUT_FILENO)) {
        fputs(visible ? "\033[?25h" : "\033[?25l", stdout);
        Sys_setTerminalReset(visible ? nullptr : "\033[?25h");
    }
}
