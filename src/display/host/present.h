// The presenter: shows the virtual PC's screen in an SDL window, or nowhere.
// The screen is shown at 4:3 (320 x 200 with tall pixels, 640 x 480 square).
#pragma once
#include <cstdint>

enum PresentVideo { PRESENT_WINDOW, PRESENT_FULLSCREEN, PRESENT_NONE };
enum PresentScale { PRESENT_SHARP, PRESENT_NEAREST, PRESENT_LINEAR, PRESENT_CRT };

// Called with every frame shown, as 0x00RRGGBB pixels at the screen's own size.
typedef void (*PresentCapture)(const uint32_t *pixels, int width, int height);

void Present_init(PresentVideo video, PresentScale scale);
void Present_shutdown();
void Present_modeChanged();      // opens the window at the first graphics mode, closes it at text mode
void Present_frame();            // shows the screen through the DAC, when either changed since last shown
bool Present_pumpEvents();       // true when the user pressed a key or closed the window;
                                 // F12 and Ctrl+F5 save a screenshot instead (shot.h)
double Present_refreshRate();    // of the display the window is on; 70 without a window
bool Present_waitsForRetrace();  // a present returns at the display's retrace (vsync that the renderer keeps)
void Present_setCapture(PresentCapture capture);
// Asked at every frame shown whether the capture wants it; without one it
// wants them all. Frames nobody wants are not converted at all.
typedef bool (*PresentCaptureDue)();
void Present_setCaptureDue(PresentCaptureDue due);
int64_t Present_windowFrames();  // frames the window was given since start-up
