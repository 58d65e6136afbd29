// The synthesised instruments: pitched ones are in tune (tracker note C-4
// sounds middle C through the relative note and finetune), sustained loops
// close without a step, plucked and struck voices sit centred on zero, and
// the drums have the spectra of their kinds.
#include "content/music/score.h"
#include "content/music/synth.h"

#include <cmath>
#include <gtest/gtest.h>

static XmInstrument Make(const std::string &kind, std::vector<std::pair<std::string, double>> params = {})
{
    XmInstrument ins = {};
    EXPECT_TRUE(Synth_makeInstrument(kind, {params}, 50, &ins)) << kind;
    return ins;
}

// Pitch of frames [from, from + length) by autocorrelation: the first lag
// whose correlation comes near the best, refined between its neighbours.
static double PitchHz(const std::vector<int16_t> &d, int from, int length)
{
    auto corr = [&](int lag) {
        double s = 0, e = 0;
        for (int i = from; i < from + length; i++) {
            s += double(d[i]) * d[i + lag];
            e += double(d[i]) * d[i];
        }
        return s / e;
    };
    int minLag = SYNTH_RATE / 2000, maxLag = SYNTH_RATE / 40;
    std::vector<double> c(maxLag + 2);
    double best = 0;
    for (int lag = minLag; lag <= maxLag + 1; lag++)
        best = std::max(best, c[lag] = corr(lag));
    for (int lag = minLag + 1; lag <= maxLag; lag++)
        if (c[lag] > 0.9 * best && c[lag] >= c[lag - 1] && c[lag] >= c[lag + 1]) {
            double shift = 0.5 * (c[lag - 1] - c[lag + 1]) / (c[lag - 1] - 2 * c[lag] + c[lag + 1]);
            return SYNTH_RATE / (lag + shift);
        }
    return 0;
}

TEST(MusicSynth, PitchedInstrumentsPlayMiddleCAtC4)
{
    struct Case {
        const char *kind;
        double base;  // MIDI note the sample is rendered at
    };
    const Case cases[] = {{"pad", 60}, {"lead", 72}, {"organ", 60}, {"sub", 36}, {"choir", 48},
                          {"bass", 36}, {"pluck", 72}, {"epiano", 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        XmInstrument ins = Make(c.kind, {{"base", c.base}, {"voices", 1}});
        const XmSample &s = ins.sample;
        int length = SYNTH_RATE / 10;
        int from = std::min(s.loopLength > 0 ? s.loopStart : SYNTH_RATE / 20,
                            int(s.data.size()) - length - SYNTH_RATE / 40 - 2);
        double hz = PitchHz(s.data, from, length);
        // Tracker note C-4 plays the sample at 8363 Hz shifted by relative note and finetune.
        double rate = 8363.0 * std::pow(2.0, (s.relativeNote + s.finetune / 128.0) / 12);
        double heard = hz * rate / SYNTH_RATE;
        EXPECT_NEAR(1200 * std::log2(heard / 261.6256), 0, 8) << "heard " << heard << " Hz";
    }
}

TEST(MusicSynth, LoopsCloseWithoutAStep)
{
    for (const char *kind : {"pad", "lead", "organ", "sub", "choir", "bass"}) {
        SCOPED_TRACE(kind);
        const XmSample &s = Make(kind).sample;
        ASSERT_GT(s.loopLength, 0);
        ASSERT_EQ(s.loopStart + s.loopLength, int(s.data.size()));  // nothing after the loop
        int largest = 0;
        for (int i = s.loopStart + 1; i < int(s.data.size()); i++)
            largest = std::max(largest, std::abs(s.data[i] - s.data[i - 1]));
        int seam = std::abs(s.data[s.loopStart] - s.data.back());
        EXPECT_LE(seam, largest);
    }
}

// A sound centred off zero thumps when it starts and stops and wastes
// headroom: the plucked and struck voices are centred over their first
// second, at every pitch they are rendered at.
TEST(MusicSynth, PluckedAndStruckVoicesHaveNoOffset)
{
    for (const char *kind : {"pluck", "epiano", "bell", "bass"})
        for (double base : {48.0, 60.0, 72.0, 84.0}) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(base));
            const XmSample &s = Make(kind, {{"base", base}}).sample;
            int n = std::min<int>(SYNTH_RATE, int(s.data.size()));
            double sum = 0, energy = 0;
            for (int i = 0; i < n; i++)
                sum += s.data[i], energy += double(s.data[i]) * s.data[i];
            EXPECT_LT(std::fabs(sum / n), 0.02 * std::sqrt(energy / n));
        }
}

TEST(MusicSynth, DrumsHaveTheSpectraOfTheirKinds)
{
    struct Case {
        const char *kind;
        double low, high;  // zero crossings per second, a rough brightness
    };
    const Case cases[] = {
        {"kick", 50, 600}, {"tom", 150, 800}, {"snare", 3000, 16000}, {"clap", 1000, 5000},
        {"hat", 8000, 25000}, {"crash", 8000, 25000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const XmSample &s = Make(c.kind).sample;
        int n = std::min<int>(int(s.data.size()), SYNTH_RATE / 5);
        int crossings = 0;
        for (int i = 1; i < n; i++)
            crossings += (s.data[i - 1] < 0) != (s.data[i] < 0);
        double rate = crossings * double(SYNTH_RATE) / n;
        EXPECT_GT(rate, c.low);
        EXPECT_LT(rate, c.high);
        if (std::string(c.kind) != "tom") {  // the others play at their own rate at C-4
            EXPECT_EQ(s.relativeNote, 24);
        }
        EXPECT_EQ(s.loopLength, 0);
    }
}

TEST(MusicSynth, UnknownKindIsRefused)
{
    XmInstrument ins = {};
    EXPECT_FALSE(Synth_makeInstrument("theremin", {}, 50, &ins));
}
