// Pitched instruments. Struck and plucked voices are rendered as one-shot
// notes that decay by themselves; sustained voices are sums of harmonics
// whose frequencies are whole numbers of cycles per loop, so the loop closes
// without a click and its detuned copies beat slowly as an ensemble does.
#include "content/music/synth.h"

#include <algorithm>
#include <cmath>

static const double kPi = 3.14159265358979323846;

double Synth_param(const SynthParams &p, const char *key, double fallback)
{
    for (const auto &kv : p.values)
        if (kv.first == key)
            return kv.second;
    return fallback;
}

static double Synth_midiHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); }

// Relative note and finetune that make tracker note C-4 sound at middle C for
// a sample rendered at SYNTH_RATE whose pitch is hz.
static void Synth_tune(XmSample *s, double hz)
{
    double semis = 12 * std::log2(440.0 * SYNTH_RATE / (8363.0 * hz)) - 9;
    s->relativeNote = int(std::lround(semis));
    s->finetune = std::clamp(int(std::lround((semis - s->relativeNote) * 128)), -128, 127);
}

// Normalised to a common peak. A sound that plays once ends where it has
// decayed below -60 dB, with a short fade so the cut is silent.
static void Synth_store(XmSample *s, const std::vector<float> &v)
{
    float peak = 1e-9f;
    for (float x : v)
        peak = std::max(peak, std::fabs(x));
    size_t n = v.size();
    if (s->loopLength == 0) {
        while (n > 1 && std::fabs(v[n - 1]) < peak * 0.001f)
            n--;
    }
    s->data.resize(n);
    for (size_t i = 0; i < n; i++) {
        double fade = s->loopLength == 0 ? std::min(1.0, double(n - i) / 256) : 1.0;
        s->data[i] = int16_t(std::lround(v[i] / peak * 29000 * fade));
    }
}

// Band-limited sawtooth and square from the phase (0..1) and the phase step.
static double Synth_blep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// An analogue bass: saw and square through two low-pass stages whose cutoff
// falls from a bright attack. Once the sweep has settled, whole periods at
// the end are looped so long notes hold.
static std::vector<float> Synth_bass(const SynthParams &p, int period, int *loopStart, int *loopLength)
{
    double square = Synth_param(p, "square", 0.3), cutoff = Synth_param(p, "cutoff", 420);
    double sweep = Synth_param(p, "env", 2600), decay = Synth_param(p, "decay", 0.12);
    double res = Synth_param(p, "res", 1.2), sustain = Synth_param(p, "sustain", 0.7);
    int loopPeriods = std::max(1, SYNTH_RATE / 10 / period);
    int n = int(SYNTH_RATE * 1.2) / period * period + loopPeriods * period;
    std::vector<float> out(n);
    SynthFilter a = {}, b = {};
    double dt = 1.0 / period;
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        double ph = double(i % period) / period;
        double saw = 2 * ph - 1 - Synth_blep(ph, dt);
        double ph2 = std::fmod(ph + 0.5, 1.0);
        double sq = (ph < 0.5 ? 1 : -1) + Synth_blep(ph, dt) - Synth_blep(ph2, dt);
        double hz = cutoff + sweep * std::exp(-t / decay);
        double lo, bp, hi, lo2;
        Synth_filterStep(&a, (1 - square) * saw + square * sq, hz, res, &lo, &bp, &hi);
        Synth_filterStep(&b, lo, hz, 0.6, &lo2, &bp, &hi);
        double amp = (sustain + (1 - sustain) * std::exp(-t / 0.25)) * (1 - std::exp(-t / 0.002));
        out[i] = float(std::tanh(1.5 * lo2) * amp);
    }
    *loopLength = loopPeriods * period;
    *loopStart = n - *loopLength;
    return out;
}

// Karplus-Strong string: a burst of noise circulating in a delay line of one
// period, softened a little on every pass. The loop's averaging keeps
// whatever mean the burst has, so the burst is centred on zero first: the
// string then rings without a DC offset.
static std::vector<float> Synth_pluck(const SynthParams &p, int period)
{
    double bright = Synth_param(p, "bright", 0.5), damp = Synth_param(p, "damp", 0.996);
    int n = int(SYNTH_RATE * Synth_param(p, "seconds", 2.0));
    std::vector<float> out(n);
    std::vector<double> line(period);
    uint32_t seed = 3;
    SynthFilter f = {};
    for (int i = 0; i < period; i++) {
        double lo, bp, hi;
        Synth_filterStep(&f, Synth_noise(&seed), 500 + 9000 * bright, 0.7, &lo, &bp, &hi);
        line[i] = lo;
    }
    double mean = 0;
    for (double x : line)
        mean += x / period;
    for (double &x : line)
        x -= mean;
    double previous = 0;
    for (int i = 0; i < n; i++) {
        double x = line[i % period];
        double next = damp * 0.5 * (x + previous);
        previous = x;
        line[i % period] = next;
        out[i] = float(x);
    }
    return out;
}

// Two-operator FM: a tine piano (ratio 1 with a quick high partial) or a bell
// (ratio 3.5, inharmonic and long).
static std::vector<float> Synth_fm(const SynthParams &p, double hz, bool bell)
{
    double seconds = Synth_param(p, "seconds", bell ? 4.0 : 3.0);
    double index = Synth_param(p, "index", bell ? 3.0 : 1.6);
    double decay = Synth_param(p, "decay", bell ? 1.6 : 1.1);
    int n = int(SYNTH_RATE * seconds);
    std::vector<float> out(n);
    double ratio = bell ? 3.5 : 1.0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        double w = 2 * kPi * hz * t;
        double mod = (index * std::exp(-t / (bell ? 1.2 : 0.35)) + 0.15) * std::sin(ratio * w);
        double v = std::sin(w + mod) * std::exp(-t / decay);
        if (bell)
            v += 0.35 * std::sin(2.76 * w) * std::exp(-t / (decay * 0.5));
        else
            v += 0.18 * std::sin(14 * w) * std::exp(-t / 0.025);
        out[i] = float(v * (1 - std::exp(-t / 0.001)));
    }
    return out;
}

// Harmonic amplitude of each sustained voice at harmonic h of frequency hz.
static double Synth_harmonic(const std::string &kind, const SynthParams &p, int h, double hz)
{
    double bright = Synth_param(p, "bright", 2500);
    double tilt = 1.0 / std::sqrt(1 + std::pow(hz / bright, 4));
    if (kind == "pad")
        return tilt / h;
    if (kind == "lead") {
        double square = Synth_param(p, "square", 0.4);
        return tilt / h * ((h % 2) ? 1.0 : 1 - square);
    }
    if (kind == "choir") {  // an open "ah": formants near 750, 1150 and 2800 Hz
        double f = std::exp(-std::pow((hz - 750) / 180, 2)) + 0.6 * std::exp(-std::pow((hz - 1150) / 200, 2)) +
                   0.25 * std::exp(-std::pow((hz - 2800) / 300, 2));
        return (0.15 / h + f) * tilt;
    }
    if (kind == "organ") {  // drawbars 8', 4', 2 2/3', 2' and a little 1'
        static const double bars[9] = {0, 1.0, 0.7, 0.45, 0.4, 0, 0.15, 0, 0.2};
        return h < 9 ? bars[h] : 0;
    }
    if (kind == "sub")
        return h == 1 ? 1.0 : h == 2 ? 0.2 : h == 3 ? 0.05 : 0;
    return 0;
}

// A loop of length frames holding `voices` copies of the voice spread over
// detune cents; returns their mean pitch, which the ear takes as the note.
static double Synth_sustainLoop(const std::string &kind, const SynthParams &p, double hz, int length,
                                std::vector<float> *out)
{
    int voices = int(Synth_param(p, "voices", kind == "pad" || kind == "choir" ? 3 : 1));
    double detune = Synth_param(p, "detune", 9);
    double ceiling = Synth_param(p, "ceiling", 7500);
    std::vector<float> table(length);
    for (int i = 0; i < length; i++)
        table[i] = float(std::sin(2 * kPi * i / length));
    std::vector<double> sum(length, 0.0);
    uint32_t seed = 17;
    double centre = 0;
    for (int v = 0; v < voices; v++) {
        double cents = voices > 1 ? detune * (2.0 * v / (voices - 1) - 1) : 0;
        int64_t cycles = std::max<int64_t>(1, std::llround(hz * std::pow(2, cents / 1200) * length / SYNTH_RATE));
        centre += double(cycles) * SYNTH_RATE / length / voices;
        for (int h = 1; double(h * cycles) * SYNTH_RATE / length < ceiling; h++) {
            double a = Synth_harmonic(kind, p, h, double(h * cycles) * SYNTH_RATE / length);
            if (a < 1e-4)
                continue;
            int64_t step = h * cycles % length;
            int64_t index = int64_t((Synth_noise(&seed) * 0.5 + 0.5) * length) % length;
            for (int i = 0; i < length; i++) {
                sum[i] += a * table[index];
                index += step;
                if (index >= length)
                    index -= length;
            }
        }
    }
    out->assign(sum.begin(), sum.end());
    return centre;
}

// Attack, decay to a sustain level held until key-off, then the fade-out.
static void Synth_envelope(XmInstrument *ins, const SynthParams &p, double tps, double defaultRelease)
{
    double attack = Synth_param(p, "attack", 0.0), decay = Synth_param(p, "fall", 0.0);
    double sustain = Synth_param(p, "level", 1.0), release = Synth_param(p, "release", defaultRelease);
    XmEnvelope &e = ins->volumeEnvelope;
    int a = std::max(1, int(attack * tps));
    e.points = 0;
    auto add = [&](int x, double y) {
        e.x[e.points] = uint16_t(x);
        e.y[e.points] = uint16_t(std::clamp(int(std::lround(y * 64)), 0, 64));
        e.points++;
    };
    add(0, attack > 0 ? 0 : 1);
    add(a, 1);
    if (decay > 0)
        add(a + std::max(1, int(decay * tps)), sustain);
    e.sustain = e.points - 1;
    ins->fadeout = std::clamp(int(32768 / std::max(1.0, release * tps)), 1, 4095);
}

bool Synth_makeInstrument(const std::string &kind, const SynthParams &p, double tps, XmInstrument *ins)
{
    XmSample &s = ins->sample;
    s.volume = int(Synth_param(p, "vol", 64));
    s.panning = int(Synth_param(p, "pan", 128));
    s.loopStart = s.loopLength = 0;
    double hz = Synth_midiHz(Synth_param(p, "base", 60));
    std::vector<float> v = Synth_drum(kind, p);
    if (!v.empty()) {
        if (kind == "tom")
            Synth_tune(&s, Synth_param(p, "hz", 130));
        else
            s.relativeNote = 24, s.finetune = 0;  // C-4 plays the rendered rate
        Synth_envelope(ins, p, tps, 0.05);
    } else if (kind == "bass" || kind == "pluck") {
        int period = int(std::lround(SYNTH_RATE / hz - (kind == "pluck" ? 0.5 : 0)));
        if (kind == "bass")
            v = Synth_bass(p, period, &s.loopStart, &s.loopLength);
        else
            v = Synth_pluck(p, period);
        Synth_tune(&s, SYNTH_RATE / (period + (kind == "pluck" ? 0.5 : 0)));
        Synth_envelope(ins, p, tps, 0.08);
    } else if (kind == "epiano" || kind == "bell") {
        v = Synth_fm(p, hz, kind == "bell");
        Synth_tune(&s, hz);
        Synth_envelope(ins, p, tps, 0.3);
    } else if (kind == "pad" || kind == "lead" || kind == "choir" || kind == "organ" || kind == "sub") {
        int length = kind == "pad" || kind == "choir" ? 65536 : 32768;
        Synth_tune(&s, Synth_sustainLoop(kind, p, hz, length, &v));
        s.loopLength = length;
        Synth_envelope(ins, p, tps, 0.4);
    } else {
        return false;
    }
    Synth_store(&s, v);
    ins->vibratoType = 0;
    ins->vibratoSweep = int(Synth_param(p, "vibsweep", 0));
    ins->vibratoDepth = int(Synth_param(p, "vibdepth", 0));
    ins->vibratoRate = int(Synth_param(p, "vibrate", 0));
    return true;
}
