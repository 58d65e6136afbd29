// See present.h. SDL is touched only here, on the main thread.
#include "present.h"
#include "sys/chatter.h"
#include "crt.h"
#include "shot.h"
#include "shown.h"
#include "sys/trace.h"
#include "vpc.h"

#include <SDL.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

static struct {
    PresentVideo video;
    PresentScale scale;
    bool sdlStarted;
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *screen;   // the screen at its own size
    SDL_Texture *scaled;   // sharp scaling: the screen blown up by whole numbers, nearest
    SDL_Texture *crt;      // the CRT look: the screen's width, its lines as bands of rows
    int screenWidth, screenHeight;
    int scaledWidth, scaledHeight;
    int crtRows;           // rows per screen line in crt
    bool software;         // SDL's software renderer: scaling costs a CPU pass per pixel
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> crtPixels;
    PresentCapture capture;
    PresentCaptureDue captureDue;
    bool fullscreen;
    ShownScreen shown;     // stale when the window is new, resized or exposed
    int64_t windowFrames;
} pr;

void Present_init(PresentVideo video, PresentScale scale)
{
    pr.video = video;
    pr.scale = scale;
    pr.fullscreen = video == PRESENT_FULLSCREEN;
}

void Present_setCapture(PresentCapture capture)
{
    pr.capture = capture;
}

void Present_setCaptureDue(PresentCaptureDue due)
{
    pr.captureDue = due;
}

int64_t Present_windowFrames()
{
    return pr.windowFrames;
}

static void DestroyTextures()
{
    if (pr.screen)
        SDL_DestroyTexture(pr.screen);
    if (pr.scaled)
        SDL_DestroyTexture(pr.scaled);
    if (pr.crt)
        SDL_DestroyTexture(pr.crt);
    pr.screen = pr.scaled = pr.crt = nullptr;
    pr.screenWidth = pr.screenHeight = pr.scaledWidth = pr.scaledHeight = pr.crtRows = 0;
}

static void CloseWindow()
{
    DestroyTextures();
    if (pr.renderer)
        SDL_DestroyRenderer(pr.renderer);
    if (pr.window)
        SDL_DestroyWindow(pr.window);
    pr.renderer = nullptr;
    pr.window = nullptr;
}

// Whether the renderer is OpenGL drawn by Mesa on the CPU (llvmpipe,
// softpipe): a machine without a graphics card, where SDL still prefers
// OpenGL. Its threads cost several times SDL's own software renderer.
static bool DrawsGlOnTheCpu(SDL_Renderer *renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || strncmp(info.name, "opengl", 6) != 0)
        return false;
    typedef const unsigned char *(*GetString)(unsigned);
    GetString getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER: the renderer's own name
    const char *name = getString ? reinterpret_cast<const char *>(getString(GL_RENDERER_NAME)) : nullptr;
    return name && (strstr(name, "llvmpipe") || strstr(name, "softpipe"));
}

static void OpenWindow()
{
    // Video drivers that do not find their display say so on stderr
    // (libwayland does); we say it once, in our own words.
    Chatter_hush();
    // SDL's software renderer draws into the window's surface; on X11 SDL
    // would show that surface through an OpenGL renderer of its own, which
    // without a graphics card is Mesa drawing on the CPU with threads of its
    // own, several times the cost of handing the image to the X server.
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!pr.sdlStarted && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        pr.sdlStarted = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (pr.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (pr.sdlStarted)
        pr.window = SDL_CreateWindow("Aubade", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, flags);
    if (pr.window)
        pr.renderer = SDL_CreateRenderer(pr.window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // Unless SDL_RENDER_DRIVER chose it, OpenGL on the CPU gives way to SDL's
    // software renderer, in a new window that OpenGL never touched.
    if (pr.renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && DrawsGlOnTheCpu(pr.renderer)) {
        CloseWindow();
        pr.window = SDL_CreateWindow("Aubade", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, flags);
        if (pr.window)
            pr.renderer = SDL_CreateRenderer(pr.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    Chatter_release();
    if (!pr.renderer) {
        fprintf(stderr, "No window: %s\n", SDL_GetError());
        CloseWindow();
        pr.video = PRESENT_NONE;
        return;
    }
    SDL_RendererInfo info;
    pr.software = SDL_GetRendererInfo(pr.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    pr.shown.stale = true;
    SDL_ShowCursor(SDL_DISABLE);
}

void Present_shutdown()
{
    Chatter_hush();
    CloseWindow();
    if (pr.sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    pr.sdlStarted = false;
    Chatter_release();
}

void Present_modeChanged()
{
    if (pr.video == PRESENT_NONE)
        return;
    bool graphics = Vpc_display().mode != VPC_MODE_TEXT;
    if (graphics && !pr.window)
        OpenWindow();
    else if (!graphics && pr.window)
        CloseWindow();
}

// The visible screen through the DAC, width x height pixels.
static void Convert(uint32_t *out)
{
    VpcDisplay d = Vpc_display();
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) {
        // 6-bit DAC values to 8 bits, so that 63 is full white.
        uint32_t r = vpcDac[i * 3], g = vpcDac[i * 3 + 1], b = vpcDac[i * 3 + 2];
        lut[i] = (r << 2 | r >> 4) << 16 | (g << 2 | g >> 4) << 8 | (b << 2 | b >> 4);
    }
    for (int y = 0; y < d.height; y++) {
        const uint8_t *row = d.pixels + y * d.pitch;
        for (int x = 0; x < d.width; x++)
            *out++ = lut[row[x]];
    }
}

// The largest 4:3 rectangle in the window; with sharp scaling its height is a
// whole multiple of the screen's height when one fits.
static SDL_Rect OutputRect(int windowWidth, int windowHeight, int screenHeight)
{
    int h = std::min(windowHeight, windowWidth * 3 / 4);
    if ((pr.scale == PRESENT_SHARP || pr.scale == PRESENT_CRT) && h >= screenHeight)
        h = h / screenHeight * screenHeight;
    int w = h * 4 / 3;
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

void Present_frame()
{
    VpcDisplay d = Vpc_display();
    if (d.mode == VPC_MODE_TEXT)
        return;
    bool capture = pr.capture && (!pr.captureDue || pr.captureDue());
    bool stale = pr.shown.stale;  // the whole window is drawn, not only the picture
    bool show = pr.renderer && Shown_update(&pr.shown, d);
    if (!capture && !show)
        return;  // nobody would see the colours: they are not worked out
    pr.pixels.resize(size_t(d.width) * d.height);
    Convert(pr.pixels.data());
    if (capture)
        pr.capture(pr.pixels.data(), d.width, d.height);
    if (!show)
        return;

    if (pr.screenWidth != d.width || pr.screenHeight != d.height) {
        DestroyTextures();
        pr.screen = SDL_CreateTexture(pr.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      d.width, d.height);
        if (!pr.screen) {
            pr.shown.stale = true;  // try again at the next frame
            return;
        }
        SDL_SetTextureScaleMode(pr.screen, pr.scale == PRESENT_LINEAR ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        stale = true;  // the picture's place in the window moves
        pr.screenWidth = d.width;
        pr.screenHeight = d.height;
    }
    SDL_UpdateTexture(pr.screen, nullptr, pr.pixels.data(), d.width * 4);

    int ww, wh;
    SDL_GetRendererOutputSize(pr.renderer, &ww, &wh);
    SDL_Rect out = OutputRect(ww, wh, d.height);
    // The software renderer draws into the window's own surface, which keeps
    // the black border from one frame to the next.
    if (!pr.software || stale) {
        SDL_SetRenderDrawColor(pr.renderer, 0, 0, 0, 255);
        SDL_RenderClear(pr.renderer);
    }
    SDL_Texture *source = pr.screen;
    if (pr.scale == PRESENT_CRT) {
        // The bands of rows are made here at the screen's width; the renderer
        // only stretches them, linearly, which softens each line sideways.
        int rows = Crt_rowsPerLine(out.h, d.height);
        if (pr.crtRows != rows) {
            if (pr.crt)
                SDL_DestroyTexture(pr.crt);
            pr.crt = SDL_CreateTexture(pr.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, d.width,
                                       d.height * rows);
            if (pr.crt)
                SDL_SetTextureScaleMode(pr.crt, SDL_ScaleModeLinear);
            pr.crtRows = rows;
            pr.crtPixels.resize(size_t(d.width) * d.height * rows);
        }
        if (pr.crt) {
            Crt_expand(pr.pixels.data(), d.width, d.height, rows, pr.crtPixels.data());
            SDL_UpdateTexture(pr.crt, nullptr, pr.crtPixels.data(), d.width * 4);
            source = pr.crt;
        }
    } else if (pr.scale == PRESENT_SHARP && !pr.software) {
        // Blow the screen up by whole numbers with nearest, then let linear
        // filtering cover only the last fraction: crisp pixels, even widths.
        // SDL's software renderer filters linearly pixel by pixel on the CPU,
        // dearer than the whole frame: there the one nearest pass does.
        int sx = std::max(1, (out.w + d.width - 1) / d.width);
        int sy = std::max(1, (out.h + d.height - 1) / d.height);
        if (pr.scaledWidth != d.width * sx || pr.scaledHeight != d.height * sy) {
            if (pr.scaled)
                SDL_DestroyTexture(pr.scaled);
            pr.scaled = SDL_CreateTexture(pr.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                          d.width * sx, d.height * sy);
            if (pr.scaled)
                SDL_SetTextureScaleMode(pr.scaled, SDL_ScaleModeLinear);
            pr.scaledWidth = d.width * sx;
            pr.scaledHeight = d.height * sy;
        }
        if (pr.scaled && SDL_SetRenderTarget(pr.renderer, pr.scaled) == 0) {
            SDL_RenderCopy(pr.renderer, pr.screen, nullptr, nullptr);
            SDL_SetRenderTarget(pr.renderer, nullptr);
            source = pr.scaled;
        }
    }
    SDL_RenderCopy(pr.renderer, source, nullptr, &out);
    SDL_RenderPresent(pr.renderer);
    pr.windowFrames++;
}

// What a key press means. Alt+Enter and the screenshot keys belong to the
// host, as in DOS emulators; modifier keys alone are not keystrokes either.
enum KeyRole { KEY_PROGRAM, KEY_FULLSCREEN, KEY_SCREENSHOT, KEY_NONE };

static KeyRole RoleOfKey(SDL_Keycode k, Uint16 mod)
{
    if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT))
        return KEY_FULLSCREEN;
    if (k == SDLK_F12 || (k == SDLK_F5 && (mod & KMOD_CTRL)))
        return KEY_SCREENSHOT;
    if (k == SDLK_LALT || k == SDLK_RALT || k == SDLK_LCTRL || k == SDLK_RCTRL || k == SDLK_LSHIFT ||
        k == SDLK_RSHIFT || k == SDLK_LGUI || k == SDLK_RGUI)
        return KEY_NONE;
    return KEY_PROGRAM;
}

// The screen as it is now, into the current directory.
static void SaveScreenshot()
{
    VpcDisplay d = Vpc_display();
    if (d.mode == VPC_MODE_TEXT)
        return;
    std::vector<uint32_t> screen(size_t(d.width) * d.height), large(size_t(SHOT_WIDTH) * SHOT_HEIGHT);
    Convert(screen.data());
    if (pr.scale == PRESENT_CRT) {
        int rows = Crt_rowsPerLine(SHOT_HEIGHT, d.height);
        std::vector<uint32_t> bands(screen.size() * rows);
        Crt_expand(screen.data(), d.width, d.height, rows, bands.data());
        Shot_scaleSharp(bands.data(), d.width, d.height * rows, large.data(), SHOT_WIDTH, SHOT_HEIGHT);
    } else {
        Shot_scaleSharp(screen.data(), d.width, d.height, large.data(), SHOT_WIDTH, SHOT_HEIGHT);
    }
    char dir[PATH_MAX];
    if (!getcwd(dir, sizeof dir))
        snprintf(dir, sizeof dir, ".");
    int n = Shot_save(dir, screen.data(), d.width, d.height, large.data());
    if (n < 0) {
        fprintf(stderr, "Screenshot not saved: cannot write in %s\n", dir);
        return;
    }
    Trace_event("screenshot %d", n);
    fprintf(stderr, "Screenshot: %s/%s (%d x %d) and %s/%s (4:3)\n", dir, Shot_name(n, false).c_str(), d.width,
            d.height, dir, Shot_name(n, true).c_str());
}

bool Present_pumpEvents()
{
    if (!pr.window)
        return false;
    bool key = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            pr.shown.stale = true;
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            key = true;
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            switch (RoleOfKey(e.key.keysym.sym, e.key.keysym.mod)) {
            case KEY_FULLSCREEN:
                pr.fullscreen = !pr.fullscreen;
                SDL_SetWindowFullscreen(pr.window, pr.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                break;
            case KEY_SCREENSHOT:
                SaveScreenshot();
                break;
            case KEY_PROGRAM:
                key = true;
                break;
            case KEY_NONE:
                break;
            }
        }
    }
    return key;
}

bool Present_waitsForRetrace()
{
    // SDL's software renderer takes the vsync flag but never waits.
    return pr.renderer && !pr.software;
}

double Present_refreshRate()
{
    if (!pr.window)
        return 70.0;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(pr.window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60.0;
}
