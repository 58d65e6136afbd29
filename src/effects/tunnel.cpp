// See tunnel.h. frameCount and wavePhase tick at 70 Hz under
// Timer_frameTickWave10; each frame reads frameCount once for its warp,
// scroll and fade, and wavePhase once per wave pass.
#include "tunnel.h"
#include "effects.h"
#include "fx.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/input.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/timing.h"
#include "scenes/scenes.h"
#include "sys/fatal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int16_t tunnelWave[TUNNEL_WAVE_SIZE];

constexpr int WIDTH = 320, HEIGHT = 200;
constexpr int WAVE_FIRST = 10;  // the waves leave a 10-pixel border
constexpr int32_t WAVE_STEP = 10;
constexpr uint32_t TUNNEL_RATE = 70000;  // thousandths of a hertz
constexpr uint32_t TUNNEL_CUE = 19;     // musicPosition at which the first tunnel starts

void Tunnel_buildWave()
{
    for (int i = 0; i < TUNNEL_WAVE_SIZE; i++) {
        double v = 127.0 * std::sin(i * 0.005555555555555555 * 3.141592654);
        int32_t t = int32_t(v >= 0 ? v + 0.5 : v - 0.5);
        tunnelWave[i] = int16_t(5 * t * 0.0078125);
    }
}

int32_t Fx_wrap(int32_t value, int32_t modulus)
{
    // The same as subtracting one modulus at a time, without the loop.
    return value > modulus ? (value - 1) % modulus + 1 : value;
}

void Fx_copyColumn(int srcColumn, int dstColumn, const uint8_t *src, uint8_t *dst)
{
    for (int row = 10; row < 190; row++)
        dst[row * WIDTH + dstColumn] = src[row * WIDTH + srcColumn];
}

void Fx_copyFullColumn(int srcColumn, int dstColumn, const uint8_t *src, uint8_t *dst)
{
    for (int row = 0; row < HEIGHT; row++)
        dst[row * WIDTH + dstColumn] = src[row * WIDTH + srcColumn];
}

void Tunnel_mapTexture(uint8_t *target, const uint16_t *map, const uint8_t *texture, uint8_t s)
{
    uint16_t shift = uint16_t(s * 257);  // s rows and s columns
    for (int i = 0; i < TUNNEL_PIXELS; i++)
        target[i] = texture[uint16_t(map[i] + shift)];
}

static int WaveAt(int32_t phase, int line)
{
    return tunnelWave[Fx_wrap(phase + WAVE_STEP * (line - WAVE_FIRST + 1), 359)];
}

void Tunnel_rowWave(uint8_t *target, const uint8_t *source)
{
    int32_t phase = wavePhase;
    for (int y = WAVE_FIRST; y < HEIGHT - WAVE_FIRST; y++)
        memcpy(target + y * WIDTH, source + (y + WaveAt(phase, y)) * WIDTH, WIDTH);
}

void Tunnel_columnWave(uint8_t *target, const uint8_t *source, bool fullColumns)
{
    int32_t phase = wavePhase;
    for (int x = WAVE_FIRST; x < WIDTH - WAVE_FIRST; x++) {
        if (fullColumns)
            Fx_copyFullColumn(x + WaveAt(phase, x), x, source, target);
        else
            Fx_copyColumn(x + WaveAt(phase, x), x, source, target);
    }
}

enum TunnelWaves {
    WAVES_NONE,     // the map draws straight onto the screen
    WAVES_ROWS,     // map into A; row wave A -> screen
    WAVES_COLUMNS,  // map into A; column wave over all rows A -> screen
    WAVES_BOTH,     // map into A; row wave A -> B; column wave over rows 10..189 B -> screen
};

struct TunnelSection {
    const char *picture;
    const char *map;
    bool warp;            // the map reads a warped copy of the picture
    TunnelWaves waves;
    float fadeSteps;      // n of the fade-in and, but for the last, of the fade-out
    bool freshEnds;       // phase ends tested on a fresh frameCount, fades stepped every frame
    int32_t holdEnd;      // ticks from the section's start
    int32_t fadeOutEnd;   // the fade-out steps while its count is at most this
    float sceneStart, sceneEnd;  // the tunnel-object passage that follows
};

static const TunnelSection tunnelSections[] = {
    {.picture = "hule4.pcx", .map = "flattun1.map", .warp = true, .waves = WAVES_NONE, .fadeSteps = 256,
     .freshEnds = true, .holdEnd = 506, .fadeOutEnd = 256, .sceneStart = 0, .sceneEnd = 200},
    {.picture = "bokstav.pcx", .map = "longtun.map", .warp = true, .waves = WAVES_ROWS, .fadeSteps = 64,
     .freshEnds = false, .holdEnd = 314, .fadeOutEnd = 64, .sceneStart = 200, .sceneEnd = 400},
    {.picture = "hule2.pcx", .map = "flattun.map", .warp = false, .waves = WAVES_COLUMNS, .fadeSteps = 64,
     .freshEnds = false, .holdEnd = 314, .fadeOutEnd = 64, .sceneStart = 0, .sceneEnd = 200},
    {.picture = "start.pcx", .map = "tunnel.map", .warp = false, .waves = WAVES_BOTH, .fadeSteps = 64,
     .freshEnds = false, .holdEnd = 314, .fadeOutEnd = 65, .sceneStart = 400, .sceneEnd = 750},
};
constexpr int SECTIONS = 4;

struct TunnelState {
    const uint16_t *map;
    uint8_t *picture;
    uint8_t *warped;
    uint8_t *a, *b;
    uint8_t s;  // scroll: rows and columns, kept from frame to frame
};

// A map shorter than the screen would be read past its end.
static std::vector<uint16_t> LoadMap(const char *name)
{
    std::vector<uint16_t> words;
    if (!Archive_loadWords(name, archiveData, &words)) {
        printf("Something is wrong. Tunnel map \"%s\" is not in the data file\n", name);
        Sys_quit(2);
    }
    if (words.size() < size_t(TUNNEL_PIXELS)) {
        printf("Something is wrong. Tunnel map \"%s\" is too short: %zu of 64000 words\n", name, words.size());
        Sys_quit(2);
    }
    return words;
}

static void DrawFrame(const TunnelSection &section, TunnelState *st, int32_t fc)
{
    const uint8_t *texture = st->picture;
    if (section.warp) {
        uint8_t phase = uint8_t(4 * fc);
        Fx_textureWarp(st->warped, st->picture, phase, phase);
        texture = st->warped;
    }
    Tunnel_mapTexture(section.waves == WAVES_NONE ? vgaScreen : st->a, st->map, texture, st->s);
    st->s = uint8_t(int32_t(fc * 0.5));
    switch (section.waves) {
    case WAVES_NONE: break;
    case WAVES_ROWS: Tunnel_rowWave(vgaScreen, st->a); break;
    case WAVES_COLUMNS: Tunnel_columnWave(vgaScreen, st->a, true); break;
    case WAVES_BOTH:
        Tunnel_rowWave(st->b, st->a);
        Tunnel_columnWave(vgaScreen, st->b, false);
        break;
    }
}

// Fade-in, hold and fade-out of one tunnel; a waiting key ends each phase
// before it draws.
static void PlaySection(const TunnelSection &section, TunnelState *st)
{
    for (;;) {  // fade-in
        if (Input_keyWaiting())
            break;
        int32_t fc = frameCount;
        DrawFrame(section, st, fc);
        if (section.freshEnds) {
            Pal_fadeInStep(fc);
            if (frameCount > section.fadeSteps)
                break;
        } else {
            if (fc > section.fadeSteps)
                break;
            Pal_fadeInStep(fc);
        }
    }
    for (;;) {  // hold
        if (Input_keyWaiting())
            break;
        int32_t fc = frameCount;
        DrawFrame(section, st, fc);
        if ((section.freshEnds ? int32_t(frameCount) : fc) > section.holdEnd)
            break;
    }
    Pal_fadeOutBegin(section.fadeSteps);
    int32_t start = frameCount;
    for (;;) {  // fade-out
        if (Input_keyWaiting())
            break;
        int32_t fc = frameCount;
        DrawFrame(section, st, fc);
        if (section.freshEnds) {
            Pal_fadeOutStep(fc - start);
            if (frameCount - start > section.fadeOutEnd)
                break;
        } else {
            if (fc - start > section.fadeOutEnd)
                break;
            Pal_fadeOutStep(fc - start);
        }
    }
}

void Tunnel_run()
{
    Tunnel_buildWave();
    Fx_buildWarpTables();

    memset(vgaScreen, 0, TUNNEL_PIXELS);
    TunnelState st = {};
    st.picture = Pcx_load(tunnelSections[0].picture, FX_TEXTURE_SIZE, archiveData);
    std::vector<uint16_t> maps[SECTIONS];
    for (int k = 0; k < SECTIONS; k++)
        maps[k] = LoadMap(tunnelSections[k].map);
    st.warped = (uint8_t *)malloc(FX_TEXTURE_SIZE);
    st.a = (uint8_t *)calloc(TUNNEL_PIXELS, 1);
    st.b = (uint8_t *)calloc(TUNNEL_PIXELS, 1);
    if (!st.warped || !st.a || !st.b)
        Demo_fatal("Not enough memory for the tunnel.");

    Pal_saveAndBlack();
    Pal_fadeInBegin(tunnelSections[0].fadeSteps);
    Timer_install(TUNNEL_RATE, Timer_frameTickWave10);
    wavePhase = 0;
    Music_waitPosition(TUNNEL_CUE);
    frameCount = 0;

    for (int k = 0; k < SECTIONS; k++) {
        const TunnelSection &section = tunnelSections[k];
        st.map = maps[k].data();
        PlaySection(section, &st);
        memset(vgaScreen, 0, TUNNEL_PIXELS);
        TunnelObjectScene_play(section.sceneStart, section.sceneEnd);
        memset(vgaScreen, 0, TUNNEL_PIXELS);
        if (k + 1 == SECTIONS)
            break;
        // The passage installed a callback of its own.
        Timer_install(TUNNEL_RATE, Timer_frameTickWave10);
        free(st.picture);
        st.picture = Pcx_load(tunnelSections[k + 1].picture, FX_TEXTURE_SIZE, archiveData);
        Pal_saveAndBlack();
        Pal_fadeInBegin(tunnelSections[k + 1].fadeSteps);
        frameCount = 0;
    }

    free(st.picture);
    free(st.warped);
    free(st.a);
    free(st.b);
}
