// The presenter does nothing per frame that nobody sees: the window gets a
// frame only when the screen or the DAC changed (or the window needs
// redrawing), and a capture gets only the frames it says it wants.
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/host/vpc.h"
#include "display/video.h"
#include "testing.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

enum Step { STEP_NOTHING, STEP_PIXEL, STEP_PIXEL_AND_BACK, STEP_DAC, STEP_DAC_SAME, STEP_EXPOSED, STEP_RESIZED };

TEST(Present, TheWindowGetsOnlyFramesThatChanged)
{
    struct Case {
        const char *what;
        Step step;
        int presented;  // frames the window is given over the next two frames
    } cases[] = {
        {"nothing changed", STEP_NOTHING, 0},
        {"one pixel", STEP_PIXEL, 1},
        {"a pixel changed and put back", STEP_PIXEL_AND_BACK, 0},
        {"a DAC entry", STEP_DAC, 1},
        {"a DAC entry written with its own value", STEP_DAC_SAME, 0},
        {"the window exposed", STEP_EXPOSED, 1},
        {"the window resized", STEP_RESIZED, 1},
        {"nothing again", STEP_NOTHING, 0},
    };
    // The environment selects SDL's dummy driver, the virtual clock and the window output, and
    // clears the key and trace settings so that the caller's environment cannot change what is
    // presented.
    ChildResult r = Test_runChild([&] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("AUBADE_CLOCK", "virtual", 1);
        setenv("AUBADE_VIDEO", "window", 1);
        unsetenv("AUBADE_KEY_AT");
        unsetenv("AUBADE_TRACE");
        Host_init();
        Video_setVgaMode();
        // Each Host_keyTest advances one frame. These two let the fresh mode's first presentation
        // happen before any case is counted.
        Host_keyTest();
        Host_keyTest();
        for (const Case &c : cases) {
            int64_t before = Present_windowFrames();
            SDL_Event e = {};
            switch (c.step) {
            case STEP_NOTHING:
                break;
            case STEP_PIXEL:
                // Flipping the last byte shows that change detection reaches the end of the
                // 64000-byte screen.
                vgaScreen[64000 - 1] ^= 1;
                break;
            // Flipped and put back before any frame: the presenter must compare contents, so an
            // edit that leaves the screen unchanged gives no frame.
            case STEP_PIXEL_AND_BACK:
                vgaScreen[100] ^= 1;
                vgaScreen[100] ^= 1;
                break;
            case STEP_DAC:
            case STEP_DAC_SAME:
                // The VGA DAC protocol: 0x3C8 selects entry 200, then three 0x3C9 writes set its
                // red, green and blue. XOR 1 changes each component; STEP_DAC_SAME writes the
                // current values back, which must count as no change.
                Vpc_outb(0x3C8, 200);
                for (int i = 0; i < 3; i++)
                    Vpc_outb(0x3C9, c.step == STEP_DAC ? uint8_t(vpcDac[200 * 3 + i] ^ 1) : vpcDac[200 * 3 + i]);
                break;
            case STEP_EXPOSED:
            case STEP_RESIZED:
                e.type = SDL_WINDOWEVENT;
                e.window.event = c.step == STEP_EXPOSED ? SDL_WINDOWEVENT_EXPOSED : SDL_WINDOWEVENT_SIZE_CHANGED;
                // The window event is pushed into SDL's queue and pumped at once, so the presenter
                // has seen it before the two counted frames.
                SDL_PushEvent(&e);
                Present_pumpEvents();
                break;
            }
            Host_keyTest();
            Host_keyTest();
            // Prints the number of window frames this case added, for comparison with the table's
            // expected counts.
            printf("%s: %lld\n", c.what, (long long)(Present_windowFrames() - before));
        }
        Host_shutdown();
    });
    ASSERT_EQ(r.status, 0) << r.err;
    // The expected text is built from the same table, so a mismatch names the failing case.
    std::string expected;
    for (const Case &c : cases)
        expected += std::string(c.what) + ": " + std::to_string(c.presented) + "\n";
    EXPECT_EQ(r.out, expected);
}

// Shared with the Wanted and Count callbacks, which take no context argument.
static bool captureWanted;
static int captured;

static bool Wanted()
{
    return captureWanted;
}

static void Count(const uint32_t *, int, int)
{
    captured++;
}

TEST(Present, ACaptureGetsTheFramesItWants)
{
    Test_boot();
    Video_setVgaMode();
    // Count is installed as the capture; each case then sets what Present_setCaptureDue asks
    // before a frame.
    Present_setCapture(Count);
    struct Case {
        const char *what;
        PresentCaptureDue due;
        bool wanted;
        int captured;  // of three frames
    } cases[] = {
        {"not wanted", Wanted, false, 0},
        {"wanted", Wanted, true, 3},
        {"no question asked", nullptr, false, 3},
    };
    for (const Case &c : cases) {
        Present_setCaptureDue(c.due);
        captureWanted = c.wanted;
        captured = 0;
        for (int i = 0; i < 3; i++)
            Host_keyTest();
        EXPECT_EQ(captured, c.captured) << c.what;
    }
    // Both are reset because this test runs in-process, and later tests would otherwise inherit
    // the capture.
    Present_setCapture(nullptr);
    Present_setCaptureDue(nullptr);
}
