// Drums and effects: every sound is a few oscillators and filtered noise with
// exponential envelopes, in the manner of the analogue drum machines.
#include "content/music/synth.h"

#include <cmath>

static const double kPi = 3.14159265358979323846;

float Synth_noise(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return float(int32_t(*state)) / 2147483648.0f;
}

void Synth_filterStep(SynthFilter *f, double in, double hz, double q, double *low, double *band,
                      double *high)
{
    double g = std::tan(kPi * std::fmin(hz, SYNTH_RATE * 0.45) / SYNTH_RATE);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = in - f->ic2;
    double v1 = a1 * f->ic1 + a2 * v3;
    double v2 = f->ic2 + a2 * f->ic1 + a3 * v3;
    f->ic1 = 2 * v1 - f->ic1;
    f->ic2 = 2 * v2 - f->ic2;
    *low = v2;
    *band = v1;
    *high = in - k * v1 - v2;
}

// Sine body with a falling pitch, a click of noise on the attack, and a soft
// saturation that keeps the body loud without a sharp peak.
static std::vector<float> Synth_kick(const SynthParams &p)
{
    double start = Synth_param(p, "start", 160), end = Synth_param(p, "end", 48);
    double sweep = Synth_param(p, "sweep", 0.035), decay = Synth_param(p, "decay", 0.28);
    int n = int(SYNTH_RATE * decay * 3.5);
    std::vector<float> out(n);
    uint32_t seed = 1;
    SynthFilter click = {};
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        double hz = end + (start - end) * std::exp(-t / sweep);
        phase += 2 * kPi * hz / SYNTH_RATE;
        double body = std::sin(phase) * std::exp(-t / decay);
        double lo, bp, hi;
        Synth_filterStep(&click, Synth_noise(&seed), 3000, 0.7, &lo, &bp, &hi);
        double attack = bp * std::exp(-t / 0.004) * Synth_param(p, "click", 0.6);
        out[i] = float(std::tanh(1.6 * (body + attack)));
    }
    return out;
}

// Two drum-head modes and a burst of band-limited noise for the wires,
// saturated so the hit stays dense after its peak.
static std::vector<float> Synth_snare(const SynthParams &p)
{
    double tone = Synth_param(p, "tone", 185), decay = Synth_param(p, "decay", 0.16);
    double snap = Synth_param(p, "snap", 0.75);
    double drive = Synth_param(p, "drive", 2.5);  // saturation, as a hard-hit snare is dense
    int n = int(SYNTH_RATE * decay * 4);
    std::vector<float> out(n);
    uint32_t seed = 7;
    SynthFilter wires = {};
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        double head = (std::sin(2 * kPi * tone * t) + 0.6 * std::sin(2 * kPi * tone * 1.62 * t)) *
                      std::exp(-t / 0.045);
        double lo, bp, hi;
        Synth_filterStep(&wires, Synth_noise(&seed), 3400, 0.6, &lo, &bp, &hi);
        double noise = (bp + 0.25 * hi) * std::exp(-t / decay);
        out[i] = float(std::tanh(drive * ((1 - snap) * head + snap * 1.6 * noise)));
    }
    return out;
}

// Three quick bursts and a tail, as several hands clapping almost together.
static std::vector<float> Synth_clap(const SynthParams &p)
{
    double decay = Synth_param(p, "decay", 0.14);
    int n = int(SYNTH_RATE * (0.03 + decay * 4));
    std::vector<float> out(n);
    uint32_t seed = 11;
    SynthFilter body = {};
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        double env = std::exp(-t / decay);
        for (double burst : {0.0, 0.011, 0.022})
            if (t >= burst && t < burst + 0.01)
                env = std::fmax(env, std::exp(-(t - burst) / 0.003) * 1.2);
        double lo, bp, hi;
        Synth_filterStep(&body, Synth_noise(&seed), 1150, 1.4, &lo, &bp, &hi);
        out[i] = float(std::tanh(Synth_param(p, "drive", 2.5) * bp * env * 2.2));
    }
    return out;
}

// Six detuned square waves at clashing ratios, high-passed, with some noise:
// the metallic shimmer of a hi-hat or, long and loud, of a crash cymbal.
static std::vector<float> Synth_metal(const SynthParams &p, double defaultDecay, double noiseMix)
{
    static const double ratios[6] = {1.0, 1.483, 1.932, 2.546, 2.630, 3.897};
    double base = Synth_param(p, "base", 410), decay = Synth_param(p, "decay", defaultDecay);
    double tone = Synth_param(p, "tone", 7000);
    int n = int(SYNTH_RATE * (decay * 4.5 + 0.01));
    std::vector<float> out(n);
    uint32_t seed = 23;
    SynthFilter high = {}, air = {};
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        double metal = 0;
        for (double r : ratios)
            metal += std::fmod(base * r * t, 1.0) < 0.5 ? 1 : -1;
        double mix = metal / 6 * (1 - noiseMix) + Synth_noise(&seed) * noiseMix;
        double lo, bp, hi, lo2, bp2, hi2;
        Synth_filterStep(&high, mix, tone, 0.9, &lo, &bp, &hi);
        Synth_filterStep(&air, hi, 2 * tone, 0.7, &lo2, &bp2, &hi2);
        double env = std::exp(-t / decay) * (1 - std::exp(-t / 0.0008));
        out[i] = float((hi + 0.5 * bp) * env);
    }
    return out;
}

// A pitched membrane: a sine falling a little in pitch; played at any note.
static std::vector<float> Synth_tom(const SynthParams &p)
{
    double hz = Synth_param(p, "hz", 130), decay = Synth_param(p, "decay", 0.25);
    int n = int(SYNTH_RATE * decay * 4);
    std::vector<float> out(n);
    uint32_t seed = 5;
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        phase += 2 * kPi * hz * (1 + 0.5 * std::exp(-t / 0.03)) / SYNTH_RATE;
        double noise = Synth_noise(&seed) * std::exp(-t / 0.01) * 0.3;
        out[i] = float(std::tanh(1.3 * (std::sin(phase) * std::exp(-t / decay) + noise)));
    }
    return out;
}

// Noise through a resonant band-pass whose centre climbs over the length of
// the sound: the rush that builds up to a new section.
static std::vector<float> Synth_riser(const SynthParams &p)
{
    double seconds = Synth_param(p, "seconds", 4), low = Synth_param(p, "low", 300);
    double high = Synth_param(p, "high", 9000);
    int n = int(SYNTH_RATE * seconds);
    std::vector<float> out(n);
    uint32_t seed = 31;
    SynthFilter f = {};
    for (int i = 0; i < n; i++) {
        double x = double(i) / n;
        double hz = low * std::pow(high / low, x);
        double lo, bp, hi;
        Synth_filterStep(&f, Synth_noise(&seed), hz, 3.0, &lo, &bp, &hi);
        double env = x * x * (1 - std::exp(-(1 - x) * 60));
        out[i] = float(bp * env * 2.5);
    }
    return out;
}

std::vector<float> Synth_drum(const std::string &kind, const SynthParams &p)
{
    if (kind == "kick") return Synth_kick(p);
    if (kind == "snare") return Synth_snare(p);
    if (kind == "clap") return Synth_clap(p);
    if (kind == "hat") return Synth_metal(p, 0.045, 0.35);
    if (kind == "crash") return Synth_metal(p, 0.9, 0.65);
    if (kind == "tom") return Synth_tom(p);
    if (kind == "riser") return Synth_riser(p);
    return {};
}
