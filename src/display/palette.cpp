// See palette.h. All palette access goes through the DAC ports.
#include "palette.h"
#include "host/vpc.h"
#include "sys/trace.h"

#include <cmath>

// Filled by SaveAndFill before the DAC is overwritten, so it holds the colours on screen at that
// moment; every begin and step reads its targets from here.
Palette savedPalette;
// Holds savedPalette[j] / n for the fades towards the saved colours, or (63 - savedPalette[j]) / n
// for the white ones; Step multiplies it by k.
float fadeSteps[768];

// Writing 0x3C8 resets the component counter, so the three data writes land as red, green, blue of
// this entry; each is masked to 6 bits, so values above 63 lose their high bits.
void Pal_setEntry(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    Vpc_outb(0x3C8, uint8_t(index));
    Vpc_outb(0x3C9, red);
    Vpc_outb(0x3C9, green);
    Vpc_outb(0x3C9, blue);
}

void Pal_read(Palette out)
{
    for (int i = 0; i < 256; i++) {
        Vpc_outb(0x3C7, uint8_t(i));  // the read index is set anew for every entry
        out[i * 3] = Vpc_inb(0x3C9);
        out[i * 3 + 1] = Vpc_inb(0x3C9);
        out[i * 3 + 2] = Vpc_inb(0x3C9);
    }
}

static void SaveAndFill(uint8_t value)
{
    // Read first: filling before reading would save the fill colour instead of the picture's
    // palette.
    Pal_read(savedPalette);
    for (int i = 0; i < 256; i++)
        Pal_setEntry(i, value, value, value);
}

void Pal_saveAndBlack()
{
    Trace_probe("save black", 0);
    SaveAndFill(0);
}

void Pal_saveAndWhite()
{
    Trace_probe("save white", 63);
    SaveAndFill(63);
}

static void BeginTowardsSaved(float n)
{
    // E.g. saved 47 with n = 45 gives 47 / 45.0f, about 1.0444 per step.
    for (int j = 0; j < 768; j++)
        fadeSteps[j] = float(savedPalette[j]) / n;
}

static void BeginTowardsWhite(float n)
{
    // E.g. saved 20 with n = 16 gives 43 / 16 = 2.6875 per step.
    for (int j = 0; j < 768; j++)
        fadeSteps[j] = float(63 - savedPalette[j]) / n;
}

void Pal_fadeInBegin(float n)
{
    Trace_probe("fade-in begin", n);
    BeginTowardsSaved(n);
}

// Same increments as the fade-in; only FadeValue decides whether they are added from black or
// subtracted from the saved colour.
void Pal_fadeOutBegin(float n)
{
    Trace_probe("fade-out begin", n);
    BeginTowardsSaved(n);
}

void Pal_whiteOutBegin(float n)
{
    Trace_probe("white-out begin", n);
    BeginTowardsWhite(n);
}

void Pal_whiteInBegin(float n)
{
    Trace_probe("white-in begin", n);
    BeginTowardsWhite(n);
}

// The products are taken in double from the single-precision increments, so
// that e.g. 45 x (47 / 45.0f) truncates to 46, as the fades always have.
enum FadeKind { FADE_IN, FADE_OUT, WHITE_OUT, WHITE_IN };

// Fade-in rises from 0 to at most s, fade-out falls from s to at least 0, white-out rises from s
// to at most 63, white-in falls from 63 to at least s; the clamps let k run past n.
static uint8_t FadeValue(FadeKind kind, int s, double kd)
{
    int v;
    switch (kind) {
    case FADE_IN:
        v = int(std::trunc(kd));
        return uint8_t(v < s ? v : s);
    case FADE_OUT:
        v = int(std::trunc(s - kd));
        return uint8_t(v < 0 ? 0 : v);
    case WHITE_OUT:
        v = int(std::trunc(s + kd));
        return uint8_t(v > 63 ? 63 : v);
    default:
        v = int(std::trunc(63 - kd));
        return uint8_t(v > s ? v : s);
    }
}

// Rewrites all 256 entries on each call; at k = 0 a fade-in shows black and a fade-out the saved
// colours.
static void Step(FadeKind kind, int32_t k)
{
    double kk = k;
    for (int i = 0; i < 256; i++) {
        uint8_t c[3];
        for (int j = 0; j < 3; j++)
            c[j] = FadeValue(kind, savedPalette[i * 3 + j], kk * double(fadeSteps[i * 3 + j]));
        Pal_setEntry(i, c[0], c[1], c[2]);
    }
}

void Pal_fadeInStep(int32_t k)
{
    Trace_probe("fade-in step", k);
    Step(FADE_IN, k);
}

void Pal_fadeOutStep(int32_t k)
{
    Trace_probe("fade-out step", k);
    Step(FADE_OUT, k);
}

void Pal_whiteOutStep(int32_t k)
{
    Trace_probe("white-out step", k);
    Step(WHITE_OUT, k);
}

void Pal_whiteInStep(int32_t k)
{
    Trace_probe("white-in step", k);
    Step(WHITE_IN, k);
}

// Reads the live DAC, not savedPalette; the strict comparison keeps the lowest index when sums
// tie.
uint8_t Pal_brightestIndex()
{
    Palette p;
    Pal_read(p);
    int best = 0, bestSum = -1;
    for (int i = 0; i < 256; i++) {
        int sum = p[i * 3] + p[i * 3 + 1] + p[i * 3 + 2];
        if (sum > bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    return uint8_t(best);
}
