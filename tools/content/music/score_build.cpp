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
    const XmPattern *previous;  // the position before, whose pads carry on; nullptr for none
    std::string *error;
};

static XmCell *Score_cell(ScoreBuild *b, int row, int channel)
{
    return &b->pattern->cells[size_t(row) * b->channels + channel];
}

// The chord sounding at a row of the section, and the one after it (next,
// if asked for); the progression loops.
static const ScoreChord *Score_chordAt(const ScoreBuild *b, int row, const ScoreChord **next = nullptr)
{
    if (b->section->progression < 0)
        return nullptr;
    const ScoreProgression &p = b->score->progressions[b->section->progression];
    int total = 0;
    for (const ScoreChord &c : p.chords)
        total += c.rows;
    int at = row % total;
    for (size_t i = 0; i < p.chords.size(); i++) {
        if (at < p.chords[i].rows) {
            if (next)
                *next = &p.chords[(i + 1) % p.chords.size()];
            return &p.chords[i];
        }
        at -= p.chords[i].rows;
    }
    return &p.chords.back();
}

enum { SCORE_KEYOFF = -1, SCORE_EFFECT_ONLY = -2 };

// The volume column's "set volume" for a note of the layer's instrument. It
// replaces the sample's default volume, so the instrument's mix level is
// applied to every note here.
static uint8_t Score_volume(const ScoreBuild *b, const ScoreLayer &l, int volume)
{
    return uint8_t(0x10 + std::clamp(volume * b->mix[l.instrument - 1] / 64, 0, 64));
}

// One note (or a key-off, or an effect alone) with its volume, panning (-1
// none), glide and effect (-1 none). A glide keeps the sounding note and bends
// it to the new pitch; an effect of the token wins over glide and panning.
static bool Score_put(ScoreBuild *b, const ScoreLayer &l, int row, int channel, int midi, int volume, int pan,
                      bool slide, int effect, int param)
{
    XmCell *c = Score_cell(b, row, channel);
    if (midi == SCORE_EFFECT_ONLY) {
        c->effect = uint8_t(effect), c->param = uint8_t(param);
        return true;
    }
    if (midi == SCORE_KEYOFF) {
        *c = {XM_NOTE_OFF, 0, 0, 0, 0};
        return true;
    }
    int note = midi - 11;  // C-0 is MIDI 12
    if (note < 1 || note > 96) {
        *b->error = "section " + b->section->name + ": note out of range at row " + std::to_string(row);
        return false;
    }
    *c = {uint8_t(note), uint8_t(l.instrument), Score_volume(b, l, volume), 0, 0};
    if (slide)
        c->instrument = 0, c->effect = XM_FX_PORTAMENTO, c->param = 12;  // 3/4 semitone a tick
    else if (pan >= 0)
        c->effect = XM_FX_PANNING, c->param = uint8_t(pan);
    if (effect >= 0)
        c->effect = uint8_t(effect), c->param = uint8_t(param);
    return true;
}

// A note and its echo, if the layer has one that still falls in the pattern.
// The echo answers from the other side of the stereo field.
static bool Score_note(ScoreBuild *b, const ScoreLayer &l, int row, int channel, int midi, int volume, int pan,
                       bool slide, int effect = -1, int param = 0)
{
    if (!Score_put(b, l, row, channel, midi, volume, pan, slide, effect, param))
        return false;
    int echo = row + l.echoRows;
    if (l.echoChannel >= 0 && echo < b->section->rows)
        return Score_put(b, l, echo, l.echoChannel, midi, volume * l.echoPercent / 100, pan >= 0 ? 255 - pan : -1,
                         slide, effect, param);
    return true;
}

// The echo channel fades each of its notes through the rows it holds, with
// fine volume slides in the volume column (once a row, so the fade does not
// hang on the speed), and the repeats die away as a tape echo's do.
static void Score_fadeEcho(ScoreBuild *b, const ScoreLayer &l, int from, int to)
{
    bool sounding = false;
    for (int row = from; row < to; row++) {
        XmCell *c = Score_cell(b, row, l.echoChannel);
        if (c->note)
            sounding = c->note != XM_NOTE_OFF;
        else if (sounding && !c->volume)
            c->volume = uint8_t(0x80 + l.echoFade);
    }
}

// Pitch of a chord-relative token: degree d climbs the chord from its root
// in the layer's octave; R is the bass note, O the bass an octave up, F the
// fifth, N leads into the next chord a semitone under its bass note.
static int Score_degree(const ScoreChord &c, const ScoreChord &next, int value, int octave, int key)
{
    int base = 12 * (octave + 1);
    int root = (c.root + key % 12 + 12) % 12, bass = (c.bass + key % 12 + 12) % 12;
    if (value == 103) return base + (next.bass + key % 12 + 12) % 12 - 1;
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

// The note a channel is left sounding at the end of a pattern, as MIDI, if
// it is a note of instrument; -1 for none, a key-off or another instrument.
static int Score_lastNote(const XmPattern &p, int channels, int channel, int instrument)
{
    int midi = -1;
    for (int row = p.rows - 1; row >= 0; row--) {
        const XmCell &c = p.cells[size_t(row) * channels + channel];
        if (midi < 0 && c.note) {
            if (c.note == XM_NOTE_OFF)
                return -1;
            midi = c.note + 11;
        }
        if (midi >= 0 && c.instrument)
            return c.instrument == instrument ? midi : -1;
    }
    return -1;
}

// Moves the pad's voices to the chord's pitches the way a player's hands do:
// a voice already on a pitch of the chord holds it, the others go to the
// nearest pitch left over, and a voice that finds none is released (-1).
static std::vector<int> Score_voiceLead(const std::vector<int> &held, const std::vector<int> &pitches)
{
    std::vector<int> to(held.size(), -1);
    std::vector<bool> taken(pitches.size(), false);
    for (size_t i = 0; i < pitches.size(); i++)
        for (size_t ch = 0; ch < held.size(); ch++)
            if (to[ch] < 0 && held[ch] == pitches[i]) {
                to[ch] = pitches[i], taken[i] = true;
                break;
            }
    for (int pass = 0; pass < 2; pass++)  // sounding voices move first, silent ones take the rest
        for (size_t ch = 0; ch < held.size(); ch++) {
            if (to[ch] >= 0 || (pass == 0) != (held[ch] >= 0))
                continue;
            int best = -1;
            for (size_t i = 0; i < pitches.size(); i++)
                if (!taken[i] && (best < 0 || (held[ch] >= 0 && abs(pitches[i] - held[ch]) < abs(pitches[best] - held[ch]))))
                    best = int(i);
            if (best >= 0)
                to[ch] = pitches[best], taken[best] = true;
        }
    return to;
}

// A pad holds its chord. Without a rhythm it follows the progression and
// moves only the voices that change, gliding them without a new attack, so
// a pitch two chords share sounds on through the change; it carries on from
// the position before when it plays from the first row. With a rhythm every
// "x" strikes the whole chord.
static bool Score_playPad(ScoreBuild *b, const ScoreLayer &l, const ScorePlay &p, int key, int to)
{
    std::vector<int> held(l.channels.size(), -1);
    if (p.from == 0 && l.tokens.empty() && b->previous)
        for (size_t i = 0; i < held.size(); i++)
            held[i] = Score_lastNote(*b->previous, b->channels, l.channels[i], l.instrument);
    const ScoreChord *last = nullptr;
    for (int row = p.from; row < to; row++) {
        const ScoreChord *c = Score_chordAt(b, row);
        int volume = l.volume * p.percent / 100;
        bool strike = false;
        if (!l.tokens.empty()) {
            int at = row - p.from + p.skip;
            if (at % l.step != 0 || (p.once && at / l.step >= int(l.tokens.size())))
                continue;
            const ScoreToken &t = l.tokens[(at / l.step) % l.tokens.size()];
            if (t.kind == SCORE_OFF)
                for (int ch : l.channels)
                    Score_note(b, l, row, ch, SCORE_KEYOFF, 0, -1, false);
            if (t.kind != SCORE_STRIKE || !c)
                continue;
            strike = true;
            volume = (t.volume >= 0 ? t.volume : 64) * l.volume / 64 * p.percent / 100;
        } else if (c == last || !c) {
            continue;
        }
        last = c;
        std::vector<int> v = Score_voicing(*c, int(l.channels.size()), l.octave, key);
        std::vector<int> next = strike ? v : Score_voiceLead(held, v);
        next.resize(l.channels.size(), -1);
        for (size_t i = 0; i < next.size(); i++) {
            int ch = l.channels[i];
            int centre = l.pan >= 0 ? l.pan : 128, n = int(l.channels.size());
            int pan = l.spread ? std::clamp(centre + (2 * int(i) - n + 1) * l.spread / 2, 0, 255) : l.pan;
            if (next[i] < 0) {
                if (held[i] >= 0)
                    Score_note(b, l, row, ch, SCORE_KEYOFF, 0, -1, false);
            } else if (strike || held[i] < 0) {
                if (!Score_note(b, l, row, ch, next[i], volume, pan, false))
                    return false;
            } else if (next[i] == held[i]) {  // tied: only the level is restated
                Score_cell(b, row, ch)->volume = Score_volume(b, l, volume);
            } else {
                XmCell *cell = Score_cell(b, row, ch);
                *cell = {uint8_t(next[i] - 11), 0, Score_volume(b, l, volume), XM_FX_PORTAMENTO, 0xFF};
            }
            held[i] = next[i];
        }
    }
    return true;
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

    if (l.kind == SCORE_PAD)
        return Score_playPad(b, l, p, key, to);
    int first = (p.skip + l.step - 1) / l.step;  // the first whole step after the skip
    for (int row = p.from + first * l.step - p.skip, i = first; row < to; row += l.step, i++) {
        if (p.once && i >= int(l.tokens.size()))
            break;
        const ScoreToken &t = l.tokens[i % l.tokens.size()];
        int ch = l.channels[0], effect = t.effect, param = t.param;
        bool sounds = t.kind == SCORE_STRIKE || t.kind == SCORE_NOTE || t.kind == SCORE_DEGREE;
        if (l.swing && i % 2 == 1 && sounds && effect < 0)  // the off-steps come late
            effect = XM_FX_EXTENDED, param = 0xD0 + l.swing;
        int midi = SCORE_EFFECT_ONLY;
        if (t.kind == SCORE_OFF) {
            midi = SCORE_KEYOFF;
        } else if (t.kind == SCORE_STRIKE) {  // drums: fixed pitch C-4
            midi = 60;
        } else if (t.kind == SCORE_NOTE) {
            midi = t.value + key;
        } else if (t.kind == SCORE_DEGREE) {
            const ScoreChord *next = nullptr, *c = Score_chordAt(b, row, &next);
            if (!c) {
                *b->error = "section " + b->section->name + ": chord voice without a progression";
                return false;
            }
            midi = Score_degree(*c, *next, t.value, l.octave, key);
        } else if (effect < 0) {
            continue;
        }
        if (!Score_note(b, l, row, ch, midi, volumeOf(t), l.pan, t.slide, effect, param))
            return false;
        // Arpeggio, slides, vibrato and volume slides act a row at a time:
        // they go on through every row of the step.
        bool continuous = effect >= 0 && (effect <= 0x6 || effect == 0xA) && (effect || param);
        for (int k = 1; continuous && k < l.step && row + k < to; k++)
            if (!Score_note(b, l, row + k, ch, SCORE_EFFECT_ONLY, 0, -1, false, effect, param))
                return false;
    }
    if (l.echoChannel >= 0 && l.echoFade > 0)
        Score_fadeEcho(b, l, p.from, to);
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
    m->patterns.reserve(score.order.size());
    for (size_t pos = 0; pos < score.order.size(); pos++) {
        const ScoreSection &s = score.sections[score.order[pos]];
        // Pads carry on from the position before, except where the song
        // loops back to: there the loop arrives with other notes.
        const XmPattern *previous = pos > 0 && int(pos) != score.restart ? &m->patterns[pos - 1] : nullptr;
        m->patterns.push_back({s.rows, std::vector<XmCell>(size_t(s.rows) * channels, XmCell{})});
        ScoreBuild b = {&score, &s, &m->patterns.back(), channels, std::vector<bool>(channels, false), mix,
                        previous, error};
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
