// Turning a score into an XM module: every order position becomes a pattern
// in which each playing voice writes its notes, looping its phrase over the
// rows it covers and following the section's chord progression.
#include "content/music/score.h"

#include <algorithm>

struct ScoreBuild {
    const Score *score;
    const ScoreSection *section;
    XmPattern *pattern;
    int channels;
    std::vector<bool> used;  // channels this position plays on
    std::vector<int> mix;    // mix level of each instrument, 64 = unity, may exceed 64
    std::string *error;
};

static XmCell *Score_cell(ScoreBuild *b, int row, int channel)
{
    return &b->pattern->cells[size_t(row) * b->channels + channel];
}

// The chord sounding at a row of the section; the progression loops.
static const ScoreChord *Score_chordAt(const ScoreBuild *b, int row)
{
    if (b->section->progression < 0)
        return nullptr;
    const ScoreProgression &p = b->score->progressions[b->section->progression];
    int total = 0;
    for (const ScoreChord &c : p.chords)
        total += c.rows;
    int at = row % total;
    for (const ScoreChord &c : p.chords) {
        if (at < c.rows)
            return &c;
        at -= c.rows;
    }
    return &p.chords.back();
}

// One note (midi < 0 is a key-off) with its volume, panning (-1 none) and
// glide. A glide keeps the sounding note and bends it to the new pitch.
static bool Score_put(ScoreBuild *b, const ScoreLayer &l, int row, int channel, int midi, int volume, int pan,
                      bool slide)
{
    XmCell *c = Score_cell(b, row, channel);
    if (midi < 0) {
        *c = {XM_NOTE_OFF, 0, 0, 0, 0};
        return true;
    }
    int note = midi - 11;  // C-0 is MIDI 12
    // The volume column replaces the sample's default volume, so the
    // instrument's mix level is applied to every note here.
    volume = volume * b->mix[l.instrument - 1] / 64;
    if (note < 1 || note > 96) {
        *b->error = "section " + b->section->name + ": note out of range at row " + std::to_string(row);
        return false;
    }
    *c = {uint8_t(note), uint8_t(l.instrument), uint8_t(0x10 + std::clamp(volume, 0, 64)), 0, 0};
    if (slide)
        c->instrument = 0, c->effect = XM_FX_PORTAMENTO, c->param = 12;  // 3/4 semitone a tick
    else if (pan >= 0)
        c->effect = XM_FX_PANNING, c->param = uint8_t(pan);
    return true;
}

// A note and its echo, if the layer has one that still falls in the pattern.
// The echo answers from the other side of the stereo field.
static bool Score_note(ScoreBuild *b, const ScoreLayer &l, int row, int channel, int midi, int volume, int pan,
                       bool slide)
{
    if (!Score_put(b, l, row, channel, midi, volume, pan, slide))
        return false;
    int echo = row + l.echoRows;
    if (l.echoChannel >= 0 && echo < b->section->rows)
        return Score_put(b, l, echo, l.echoChannel, midi, volume * l.echoPercent / 100, pan >= 0 ? 255 - pan : -1,
                         slide);
    return true;
}

// Pitch of a chord-relative token: degree d climbs the chord from its root
// in the layer's octave; R is the bass note, O the bass an octave up, F the fifth.
static int Score_degree(const ScoreChord &c, int value, int octave, int key)
{
    int base = 12 * (octave + 1);
    int root = (c.root + key % 12 + 12) % 12, bass = (c.bass + key % 12 + 12) % 12;
    if (value == 100) return base + bass;
    if (value == 101) return base + bass + 12;
    if (value == 102) return base + root + 7;
    int n = int(c.tones.size());
    return base + root + c.tones[value % n] + 12 * (value / n);
}

// Close-position voicing: every chord tone inside one octave starting a
// minor third above the octave's C, so chords move by small steps. With
// fewer channels than tones, the fifth goes first, then the top tones.
static std::vector<int> Score_voicing(const ScoreChord &c, int channels, int octave, int key)
{
    std::vector<int> tones = c.tones;
    if (int(tones.size()) > channels)
        tones.erase(std::remove(tones.begin(), tones.end(), 7), tones.end());
    tones.resize(std::min<size_t>(tones.size(), channels));
    int low = 12 * (octave + 1) + 3;
    std::vector<int> pitches;
    for (int t : tones)
        pitches.push_back(low + ((c.root + key + t - 3) % 12 + 24) % 12);
    std::sort(pitches.begin(), pitches.end());
    return pitches;
}

static bool Score_playLayer(ScoreBuild *b, const ScoreLayer &l, const ScorePlay &p)
{
    int rows = b->section->rows, to = p.to < 0 ? rows : std::min(p.to, rows);
    int key = b->section->key + p.transpose;
    for (int ch : l.channels)
        b->used[ch] = true;
    if (l.echoChannel >= 0)
        b->used[l.echoChannel] = true;
    auto volumeOf = [&](const ScoreToken &t) { return (t.volume >= 0 ? t.volume : 64) * l.volume / 64 * p.percent / 100; };

    if (l.kind == SCORE_PAD) {  // strike the chord on each change, or on the rhythm's "x"
        const ScoreChord *last = nullptr;
        for (int row = p.from; row < to; row++) {
            const ScoreChord *c = Score_chordAt(b, row);
            bool strike = false;
            int volume = l.volume * p.percent / 100;
            if (!l.tokens.empty()) {
                int at = row - p.from + p.skip;
                if (at % l.step != 0 || (p.once && at / l.step >= int(l.tokens.size())))
                    continue;
                const ScoreToken &t = l.tokens[(at / l.step) % l.tokens.size()];
                if (t.kind == SCORE_OFF)
                    for (int ch : l.channels)
                        Score_note(b, l, row, ch, -1, 0, -1, false);
                strike = t.kind == SCORE_STRIKE;
                volume = volumeOf(t);
            } else {
                strike = c != last;
            }
            last = c;
            if (!strike || !c)
                continue;
            std::vector<int> v = Score_voicing(*c, int(l.channels.size()), l.octave, key);
            for (size_t i = 0; i < v.size(); i++) {
                int centre = l.pan >= 0 ? l.pan : 128;
                int pan = l.spread ? std::clamp(centre + (2 * int(i) - int(v.size()) + 1) * l.spread / 2, 0, 255) : l.pan;
                if (!Score_note(b, l, row, l.channels[i], v[i], volume, pan, false))
                    return false;
            }
        }
        return true;
    }
    int first = (p.skip + l.step - 1) / l.step;  // the first whole step after the skip
    for (int row = p.from + first * l.step - p.skip, i = first; row < to; row += l.step, i++) {
        if (p.once && i >= int(l.tokens.size()))
            break;
        const ScoreToken &t = l.tokens[i % l.tokens.size()];
        int ch = l.channels[0];
        if (t.kind == SCORE_OFF) {
            Score_note(b, l, row, ch, -1, 0, -1, false);
        } else if (t.kind == SCORE_STRIKE) {  // drums: fixed pitch C-4
            if (!Score_note(b, l, row, ch, 60, volumeOf(t), l.pan, false))
                return false;
        } else if (t.kind == SCORE_NOTE) {
            if (!Score_note(b, l, row, ch, t.value + key, volumeOf(t), l.pan, t.slide))
                return false;
        } else if (t.kind == SCORE_DEGREE) {
            const ScoreChord *c = Score_chordAt(b, row);
            if (!c) {
                *b->error = "section " + b->section->name + ": chord voice without a progression";
                return false;
            }
            if (!Score_note(b, l, row, ch, Score_degree(*c, t.value, l.octave, key), volumeOf(t), l.pan, false))
                return false;
        }
    }
    return true;
}

// Speed, tempo and pattern breaks go in the first free effect column.
static void Score_control(ScoreBuild *b, int row, int effect, int param)
{
    for (int ch = 0; ch < b->channels; ch++) {
        XmCell *c = Score_cell(b, row, ch);
        if (!c->effect && !c->param) {
            c->effect = uint8_t(effect);
            c->param = uint8_t(param);
            return;
        }
    }
    XmCell *c = Score_cell(b, row, 0);  // all taken: the control wins over a panning
    c->effect = uint8_t(effect);
    c->param = uint8_t(param);
}

bool Score_build(const Score &score, XmModule *m, std::string *error)
{
    int channels = int(score.channels.size() + 1) / 2 * 2;
    if (channels > 32 || score.order.size() > 256 || score.instruments.size() > 128) {
        *error = "too many channels, positions or instruments";
        return false;
    }
    *m = XmModule{score.title, channels, score.speed, score.bpm, score.restart, {}, {}, {}};
    if (score.restart < 0 || score.restart >= int(score.order.size())) {
        *error = "restart position outside the order list";
        return false;
    }
    double ticksPerSecond = score.bpm * 0.4;
    std::vector<int> mix;
    for (const ScoreInstrument &si : score.instruments) {
        XmInstrument ins = {};
        ins.name = si.name;
        if (!Synth_makeInstrument(si.kind, si.params, ticksPerSecond, &ins)) {
            *error = "instrument " + si.name + ": unknown kind " + si.kind;
            return false;
        }
        mix.push_back(ins.sample.volume * score.gain / 100);
        ins.sample.volume = std::min(64, mix.back());
        m->instruments.push_back(ins);
    }
    std::vector<std::vector<bool>> used;  // channels each position plays on
    for (size_t pos = 0; pos < score.order.size(); pos++) {
        const ScoreSection &s = score.sections[score.order[pos]];
        m->patterns.push_back({s.rows, std::vector<XmCell>(size_t(s.rows) * channels, XmCell{})});
        ScoreBuild b = {&score, &s, &m->patterns.back(), channels, std::vector<bool>(channels, false), mix, error};
        for (const ScorePlay &p : s.plays)
            for (const ScoreLayer &l : score.voices[p.voice].layers)
                if (!Score_playLayer(&b, l, p))
                    return false;
        used.push_back(b.used);
        if (s.speed)
            Score_control(&b, 0, XM_FX_SPEED, s.speed);
        if (s.bpm)
            Score_control(&b, 0, XM_FX_SPEED, s.bpm);
        if (s.breakRow >= 0)
            Score_control(&b, s.rows - 1, XM_FX_BREAK, (s.breakRow / 10) * 16 + s.breakRow % 10);
        m->orders.push_back(uint8_t(pos));
    }
    // A voice that stops at a section change is released, not left ringing;
    // the restart position also follows the last one when the song loops.
    for (size_t pos = 0; pos < used.size(); pos++)
        for (int ch = 0; ch < channels; ch++) {
            bool before = (pos > 0 && used[pos - 1][ch]) || (int(pos) == score.restart && used.back()[ch]);
            XmCell &c = m->patterns[pos].cells[ch];
            if (before && !used[pos][ch] && !c.note)
                c.note = XM_NOTE_OFF;
        }
    return true;
}
