// Output in a web page: the page's Web Audio, fed with blocks the player
// renders here, or the silent device when the page has no sound. There are
// no threads: at every wait of the program (clock_web.cpp) the output is
// topped up to a little ahead of what the listener hears, and the page's
// glue schedules each block to follow the last one without a gap.
#include "kit_local.h"
#include "sys/clock.h"
#include "sys/trace.h"

#include <emscripten.h>
#include <algorithm>
#include <vector>

constexpr int WEB_BLOCK_FRAMES = 1024;      // one block handed to the page: 23 ms at 44.1 kHz
constexpr double WEB_LEAD_SECONDS = 0.25;   // rendered ahead of the listener: more than the browser may keep the page waiting

// Whether the page's sound is running (it starts with the visitor's click).
EM_JS(int, WebAudio_available, (), { return Module.aubade.audioAvailable() ? 1 : 0; });
EM_JS(void, WebAudio_open, (int rate, int channels), { Module.aubade.audioOpen(rate, channels); });
EM_JS(void, WebAudio_close, (), { Module.aubade.audioClose(); });
// Schedules a block of interleaved floats after the last; 1 when it came
// too late to follow on without a gap (an underrun).
EM_JS(int, WebAudio_queue, (const float *samples, int frames), {
    return Module.aubade.audioQueue(HEAPF32, samples >> 2, frames) ? 1 : 0;
});
// The output frame the listener hears now; it may be past what was queued.
EM_JS(double, WebAudio_heardFrame, (), { return Module.aubade.audioHeardFrame(); });

static struct {
    bool open;
    bool listening;
    bool silent;
    int64_t silentStart;       // clock frames when the silent device's frame 0 sounded
    int64_t lastHeard;         // so that the music never goes back after a gap
    int underruns;
    std::vector<float> block;
} out;

bool Output_detect()
{
    return WebAudio_available() != 0;
}

// The frame the listener hears, from the page's output or the clock.
static int64_t Heard()
{
    int64_t heard;
    if (out.silent)
        heard = (Clock_frames() - out.silentStart) * kitSettings.mixRate / CLOCK_RATE;
    else
        heard = int64_t(WebAudio_heardFrame());
    return std::max(heard, out.lastHeard);
}

static void Feed(int64_t from, int64_t to)
{
    if (!out.open)
        return;
    int64_t want = Heard() + (out.silent ? 0 : int64_t(WEB_LEAD_SECONDS * kitSettings.mixRate));
    while (Player_framesRendered() < want) {
        Player_render(out.block.data(), WEB_BLOCK_FRAMES, kitSettings.channels, kitSettings.mixRate);
        if (!out.silent && WebAudio_queue(out.block.data(), WEB_BLOCK_FRAMES)) {
            out.underruns++;
            Trace_event("audio underrun %d", out.underruns);
        }
    }
}

bool Output_open()
{
    out.silent = kitSettings.device == KIT_DEVICE_SILENT || !WebAudio_available();
    out.block.assign(size_t(WEB_BLOCK_FRAMES) * kitSettings.channels, 0.0f);
    out.silentStart = Clock_frames();
    out.lastHeard = 0;
    if (!out.silent)
        WebAudio_open(kitSettings.mixRate, kitSettings.channels);
    if (!out.listening)
        Clock_addListener(Feed);
    out.listening = true;
    out.open = true;
    Feed(0, 0);
    return true;
}

void Output_close()
{
    if (out.open && !out.silent)
        WebAudio_close();
    out.open = false;
}

int64_t Output_heardFrame()
{
    int64_t rendered = Player_framesRendered();
    out.lastHeard = std::max<int64_t>(0, std::min(Heard(), rendered - 1));
    return out.lastHeard;
}

void Output_cutQueue()
{
    // Web Audio plays out what it was given, as a sound card does: the whole
    // of the sound comes the same quarter second after the program, a fade
    // to its end and the gap between two modules as long as the program made it.
}
