// See plasma.h. Each renderer turns its row and column rules into a table of
// texture rows (one per screen row) and of texture columns (one per screen
// column 0..255) and hands them to one copying loop; the rules are all a
// renderer is.
#include "plasma.h"
#include "effects.h"
#include "archive/archive.h"
#include "archive/pcx.h"
#include "display/input.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/timing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

uint8_t plasmaCos[256];
uint8_t plasmaSin[256];

const PlasmaPicture plasmaPictures[5] = {
    {.name = "plasma1.pcx", .draw = Plasma_drawCosWarp, .pPerTick = 1, .qPerTick = 2, .heldByMusic = false},
    {.name = "plasma4.pcx", .draw = Plasma_drawCosSinWarp, .pPerTick = 2, .qPerTick = 2, .heldByMusic = false},
    {.name = "plasma5.pcx", .draw = Plasma_drawOffsetWarp, .pPerTick = 2, .qPerTick = 1, .heldByMusic = false},
    {.name = "plasma6.pcx", .draw = Plasma_drawColumnWarp, .pPerTick = 1, .qPerTick = 0, .heldByMusic = false},
    {.name = "plasma7.pcx", .draw = Plasma_drawRowWarp, .pPerTick = 0, .qPerTick = 2, .heldByMusic = true},
};

void Plasma_buildTables()
{
    for (int i = 0; i < 256; i++) {
        double step = (i + 1) * 1.40625 * 3.141592654 / 180;  // 1/256 turn a step
        plasmaCos[i] = uint8_t(std::round(127 + 127 * std::cos(step)));
        plasmaSin[i] = uint8_t(std::round(127 + 127 * std::sin(2 * step)));
    }
}

// Screen row y shows texture row rows[y], screen column x texture column columns[x mod 256].
static void Draw(uint8_t *target, const uint8_t *texture, const uint8_t rows[200], const uint8_t columns[256])
{
    for (int y = 0; y < 200; y++, target += 320) {
        const uint8_t *row = texture + rows[y] * 256;
        for (int x = 0; x < 256; x++)
            target[x] = row[columns[x]];
        memcpy(target + 256, target, 64);
    }
}

// table[i] + phase for the first n entries.
static void Shift(uint8_t *out, const uint8_t *table, int n, uint8_t phase)
{
    for (int i = 0; i < n; i++)
        out[i] = uint8_t(table[i] + phase);
}

static void Identity(uint8_t *out, int n)
{
    for (int i = 0; i < n; i++)
        out[i] = uint8_t(i);
}

void Plasma_drawCosWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q)
{
    uint8_t rows[200], columns[256];
    Shift(rows, plasmaCos, 200, plasmaCos[q]);
    Shift(columns, plasmaCos, 256, plasmaCos[p]);
    Draw(target, texture, rows, columns);
}

void Plasma_drawCosSinWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q)
{
    uint8_t rows[200], columns[256];
    Shift(rows, plasmaSin, 200, plasmaSin[q]);
    Shift(columns, plasmaCos, 256, plasmaCos[p]);
    Draw(target, texture, rows, columns);
}

void Plasma_drawOffsetWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t q)
{
    uint8_t rows[200], columns[256];
    Shift(rows, plasmaSin, 200, q);
    Shift(columns, plasmaCos, 256, p);
    Draw(target, texture, rows, columns);
}

void Plasma_drawColumnWarp(uint8_t *target, const uint8_t *texture, uint8_t p, uint8_t)
{
    uint8_t rows[200], columns[256];
    Identity(rows, 200);
    Shift(columns, plasmaCos, 256, plasmaCos[p]);
    Draw(target, texture, rows, columns);
}

void Plasma_drawRowWarp(uint8_t *target, const uint8_t *texture, uint8_t, uint8_t q)
{
    uint8_t rows[200], columns[256];
    Shift(rows, plasmaCos, 200, plasmaCos[q]);
    Identity(columns, 256);
    Draw(target, texture, rows, columns);
}

// Draws one frame and sets the phases of the next from the ticks counted
// since, which it returns.
static int32_t DrawFrame(PlasmaPlay *play)
{
    const PlasmaPicture *pic = play->picture;
    pic->draw(vgaScreen, play->texture, play->p, play->q);
    int32_t fc = frameCount;
    play->p = uint8_t(pic->pPerTick * fc);
    play->q = uint8_t(pic->qPerTick * fc);
    return fc;
}

void Plasma_fadeIn(PlasmaPlay *play)
{
    while (!Input_keyWaiting()) {
        Pal_fadeInStep(DrawFrame(play));
        if (frameCount > 32)
            break;
    }
}

void Plasma_hold(PlasmaPlay *play)
{
    // Past 32 ticks the fade-in step writes the saved palette unchanged.
    while (!Input_keyWaiting()) {
        Pal_fadeInStep(DrawFrame(play));
        if (play->picture->heldByMusic) {
            if (musicPosition > 17)
                break;
            Music_poll();
        } else if (frameCount > 118) {
            break;
        }
    }
}

void Plasma_fadeOut(PlasmaPlay *play)
{
    Pal_fadeOutBegin(32);
    int32_t start = frameCount;
    while (!Input_keyWaiting()) {
        Pal_fadeOutStep(DrawFrame(play) - start);
        if (frameCount - start > 32)
            break;
    }
}

void Plasma_run()
{
    Timer_install(30000, Timer_frameTickWave6);  // only its frameCount tick is used
    Plasma_buildTables();
    Music_waitPosition(19);
    Music_waitRow(64);
    for (const PlasmaPicture &pic : plasmaPictures) {
        memset(vgaScreen, 0, 64000);
        uint8_t *texture = Pcx_load(pic.name, 65536, archiveData);
        Pal_saveAndBlack();
        Pal_fadeInBegin(32);
        frameCount = 0;
        PlasmaPlay play = {&pic, texture, 0, 0};
        Plasma_fadeIn(&play);
        Plasma_hold(&play);
        Plasma_fadeOut(&play);
        free(texture);
    }
}
