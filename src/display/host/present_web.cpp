// The presenter in a web page: the screen goes to the page's canvas, keys
// come from the page, trace lines go to the browser's console. See
// present.h; the page's glue (web/page.js) does the drawing and the layout:
// 4:3, sharp, fullscreen on a double-click or F. Captures and frame counts
// belong to the recorder and the tests, which are not built for the page.
#include "present.h"
#include "shown.h"
#include "sys/clock.h"
#include "sys/trace.h"
#include "vpc.h"

#include <emscripten.h>
#include <cstdio>
#include <cstring>
#include <vector>

constexpr double WEB_REFRESH_RATE = 60.0;  // what browsers paint at on nearly every display

// pixels: width x height RGBA bytes, the canvas's own layout.
EM_JS(void, WebPage_showScreen, (const uint32_t *pixels, int width, int height), {
    Module.aubade.showScreen(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
});
EM_JS(void, WebPage_textMode, (), { Module.aubade.textMode(); });
// 1 when a key for the program came since the last call.
EM_JS(int, WebPage_takeKey, (), { return Module.aubade.takeKey() ? 1 : 0; });
EM_JS(void, WebPage_trace, (double seconds, const char *event), {
    console.log(seconds.toFixed(4) + " " + UTF8ToString(event));
});
// Once main has waited, its return goes back to the browser's event loop
// rather than to the runtime, which then never ends it: the page ends it as
// the runtime would have, at exit handlers and all. An exit() of the program
// ends it by itself.
EM_JS(void, WebPage_exitWhenMainReturns, (), {
    Asyncify.whenDone().then((status) => {
        try {
            exit(status);
        } catch (e) {
            handleException(e);
        }
    }, () => {});
});

static struct {
    bool show;                  // false when AUBADE_VIDEO=none
    bool graphics;
    std::vector<uint32_t> pixels;
    ShownScreen shown;  // what the canvas shows now, so that only changes are drawn
} pr;

static void TraceToConsole(const char *event)
{
    WebPage_trace(Clock_seconds(), event);
}

void Present_init(PresentVideo video, PresentScale scale)
{
    pr.show = video != PRESENT_NONE;
    // Unbuffered before anything is written: when a program turns the
    // buffering off after it printed, the page's C library (musl) keeps its
    // old buffer and later unformatted writes go into it and are never seen.
    setvbuf(stdout, nullptr, _IONBF, 0);
    Trace_setListener(TraceToConsole);
    WebPage_exitWhenMainReturns();
}

void Present_shutdown()
{
    pr.graphics = false;
}

void Present_modeChanged()
{
    pr.graphics = Vpc_display().mode != VPC_MODE_TEXT;
    pr.shown.stale = true;
    if (!pr.graphics && pr.show)
        WebPage_textMode();
}

void Present_frame()
{
    VpcDisplay d = Vpc_display();
    if (!pr.show || d.mode == VPC_MODE_TEXT || !Shown_update(&pr.shown, d))
        return;
    // The screen through the DAC: 6-bit values to 8 bits, so that 63 is full
    // white, as RGBA bytes with an opaque alpha.
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) {
        uint32_t r = vpcDac[i * 3], g = vpcDac[i * 3 + 1], b = vpcDac[i * 3 + 2];
        lut[i] = 0xFF000000u | (b << 2 | b >> 4) << 16 | (g << 2 | g >> 4) << 8 | (r << 2 | r >> 4);
    }
    pr.pixels.resize(size_t(d.width) * d.height);
    uint32_t *out = pr.pixels.data();
    for (int y = 0; y < d.height; y++) {
        const uint8_t *row = d.pixels + size_t(y) * d.pitch;
        for (int x = 0; x < d.width; x++)
            *out++ = lut[row[x]];
    }
    WebPage_showScreen(pr.pixels.data(), d.width, d.height);
}

bool Present_pumpEvents()
{
    return WebPage_takeKey() != 0;
}

double Present_refreshRate()
{
    return WEB_REFRESH_RATE;
}

bool Present_waitsForRetrace()
{
    return false;  // the page paints on its own; the host keeps its own grid
}
