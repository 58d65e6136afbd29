// Instrument synthesis for the modules: drums, basses, plucked and struck
// voices rendered once as samples, and sustained voices built as seamless
// loops of whole periods. Every sample is rendered at SYNTH_RATE and tuned
// through its relative note and finetune, so tracker note C-4 sounds middle C
// (and a drum triggered at C-4 plays at the rate it was rendered at).
#pragma once
#include "content/music/xm_writer.h"

#include <string>
#include <utility>
#include <vector>

constexpr int SYNTH_RATE = 33452;  // frames per second: C-4 with relative note 24

struct SynthParams {
    std::vector<std::pair<std::string, double>> values;  // key=value pairs of the score
};

double Synth_param(const SynthParams &p, const char *key, double fallback);

// Fills out with the instrument named by kind (kick, snare, clap, hat, crash,
// tom, riser, bass, pluck, epiano, bell, pad, choir, lead, organ, sub). The
// envelope is timed for ticksPerSecond. False for an unknown kind.
bool Synth_makeInstrument(const std::string &kind, const SynthParams &p, double ticksPerSecond,
                          XmInstrument *out);

// Drum and effect sounds, mono, -1..1 before normalising (synth_drums.cpp).
std::vector<float> Synth_drum(const std::string &kind, const SynthParams &p);

// Helpers shared by the two synthesis files.
float Synth_noise(uint32_t *state);  // white noise -1..1, deterministic
struct SynthFilter {                  // state-variable filter, trapezoidal
    double ic1, ic2;                  // integrator states
};
// One step at cutoff hz and resonance q (0.5 soft .. 10 sharp); writes the
// low-, band- and high-pass outputs.
void Synth_filterStep(SynthFilter *f, double in, double hz, double q, double *low, double *band,
                      double *high);
