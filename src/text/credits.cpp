// See credits.h. All text is drawn before anything is shown; a frame is the
// scene, a 320 x 200 window cut out of the canvas at the scroll position,
// and the window's non-zero pixels laid over the scene.
#include "credits.h"
#include "font.h"
#include "display/input.h"
#include "display/palette.h"
#include "music/timing.h"
#include "scenes/scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

constexpr int FADE_STEPS = 128;  // ticks of the fade-in and of the fade-out
constexpr int WINDOW_PIXELS = CREDITS_WIDTH * 200;

void Credits_glow(uint8_t *canvas)
{
    // One pass in memory order over the canvas taken as one long line: the
    // left neighbour already holds its new value, right and below the old.
    // Text pixels sink to lower indices and leave a fading halo, a pixel to
    // the left, a row above and a trail to the right of every stroke.
    uint8_t *end = canvas + CREDITS_WIDTH * (CREDITS_ROWS - 1);
    for (uint8_t *p = canvas + CREDITS_WIDTH; p < end; p++) {
        unsigned v = (unsigned(p[0]) + p[-1] + p[1] + p[CREDITS_WIDTH]) >> 2;
        *p = uint8_t(v ? v - 1 : 0);
    }
}

// The window at the scroll position; past the canvas's end it stays on its
// last rows, which hold no text.
static void CutWindow(const uint8_t *canvas, uint8_t *window, int32_t top)
{
    top = std::clamp(top, 0, CREDITS_ROWS - 200);
    memcpy(window, canvas + size_t(top) * CREDITS_WIDTH, WINDOW_PIXELS);
}

// The scene at tick f with the text's window over it. Every frame depends on
// its tick alone, and the display refreshes faster than the ticks come: a
// frame at the tick already shown would put the same pixels back, so it is
// only reported.
static void ShowScrolled(const uint8_t *canvas, uint8_t *window, int32_t f, int32_t scrollStart, int32_t *shown)
{
    Scene_drawFrame(float(f), sceneFrameBuffer, false, f == *shown);
    if (f != *shown) {
        CutWindow(canvas, window, f - scrollStart);
        Scene_presentOverlay(sceneFrameBuffer, window, 0);
    }
    *shown = f;
}

void Credits_run()
{
    uint8_t *canvas = (uint8_t *)Scene_allocate(size_t(CREDITS_WIDTH) * CREDITS_ROWS);
    memset(canvas, 0, size_t(CREDITS_WIDTH) * CREDITS_ROWS);
    uint8_t *window = (uint8_t *)Scene_allocate(WINDOW_PIXELS);
    uint8_t colour = Pal_brightestIndex();
    for (const CreditLine &line : creditLines)
        Font_drawText(line.text, 0, line.y, canvas, colour, CREDITS_WIDTH);
    Credits_glow(canvas);

    Pal_saveAndBlack();
    Pal_fadeInBegin(FADE_STEPS);
    Timer_install(30000, Timer_frameTick);
    free(sceneFrameBuffer);
    sceneFrameBuffer = (uint8_t *)Scene_allocate(SCENE_PIXELS);
    memset(sceneFrameBuffer, 0, SCENE_PIXELS);
    frameCount = 0;

    // The frame count of the last frame drawn; with a key waiting from the
    // start there is none, and the count now stands in for it.
    int32_t f = frameCount;
    int32_t scrollStart = -1;
    int32_t shown = -1;  // the tick of the frame on screen, as in ShowScrolled
    while (!Input_keyWaiting()) {
        f = frameCount;
        Scene_drawFrame(float(f), sceneFrameBuffer, false, f == shown);
        if (f != shown)
            Scene_present(sceneFrameBuffer);
        shown = f;
        Pal_fadeInStep(f);
        if (f > FADE_STEPS) {
            scrollStart = f;
            break;
        }
    }
    if (scrollStart >= 0) {
        shown = -1;  // the window goes over it now
        while (!Input_keyWaiting()) {
            f = frameCount;
            ShowScrolled(canvas, window, f, scrollStart, &shown);
        }
    } else {
        scrollStart = f;  // a key during the fade-in: the text starts from its first row
    }

    // The text keeps scrolling while the picture fades; the key is not tested again.
    int32_t fadeStart = f;
    Pal_fadeOutBegin(FADE_STEPS);
    shown = -1;  // after a key in the fade-in the text is not on screen yet
    for (int32_t k = 0; k < FADE_STEPS;) {
        f = frameCount;
        ShowScrolled(canvas, window, f, scrollStart, &shown);
        k = f - fadeStart;
        Pal_fadeOutStep(k);
    }
    free(canvas);
    free(window);
}
