// Reading a score: one statement per line, words separated by blanks, "#"
// starts a comment unless it follows a letter (the sharp of "f#3", "F#m").
// Sections collect the "play" lines that follow them.
#include "content/music/score.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Parsing state passed to every statement handler. `line` is the 1-based number of the line being
// read, and `Score_fail` puts it into each error message.
struct ScoreReader {
    Score *score;
    std::string *error;
    int line;
};

// Writes "line N: what" into the caller's error string and returns false, so any parser can report
// and stop with one `return Score_fail(...)`.
static bool Score_fail(ScoreReader *r, const std::string &what)
{
    *r->error = "line " + std::to_string(r->line) + ": " + what;
    return false;
}

// Linear search that returns the index of the first equal name, or -1. With duplicate names, the
// earlier one always wins.
static int Score_find(const std::vector<std::string> &names, const std::string &name)
{
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == name)
            return int(i);
    return -1;
}

// Same first-match search over anything with a `name` member. It resolves instruments, voices,
// progressions and sections, so a name must be declared before a later line refers to it.
template <class T> static int Score_findNamed(const std::vector<T> &items, const std::string &name)
{
    for (size_t i = 0; i < items.size(); i++)
        if (items[i].name == name)
            return int(i);
    return -1;
}

// Accepts only a complete decimal number: "12x" leaves `end` on 'x' and fails, and "" fails. A
// leading sign is accepted, which the "+N" transposition of play relies on.
static bool Score_int(const std::string &s, int *out)
{
    char *end = nullptr;
    long v = strtol(s.c_str(), &end, 10);
    if (s.empty() || *end)
        return false;
    *out = int(v);
    return true;
}

// "c4" = 60, "f#3" = 54, "bb2" = 46: pitch class, accidentals, octave.
static bool Score_noteName(const std::string &s, int *midi)
{
    // Semitone of each letter above C, indexed from 'a'. Worked example "f#3": f gives 5, '#'
    // makes 6, octave 3 gives 12*(3+1)+6 = 54. For "bb2", 11-1 = 10 and 12*3+10 = 46.
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (s.empty() || s[0] < 'a' || s[0] > 'g')
        return false;
    int pc = classes[s[0] - 'a'];
    size_t i = 1;
    // Every accidental counts, so "c##4" is 62. The class is not wrapped, so "cb4" gives 59, the B
    // just below.
    for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); i++)
        pc += s[i] == '#' ? 1 : -1;
    int octave;
    // An empty or non-numeric remainder fails, so a note always needs an octave; "c-1" is 0.
    if (!Score_int(s.substr(i), &octave))
        return false;
    *midi = 12 * (octave + 1) + pc;
    return true;
}

// "Am", "F#m7", "Bbmaj7", "C/E", "Gsus4": root, quality, optional bass.
static bool Score_chord(const std::string &text, ScoreChord *c)
{
    // A chord quality spelled after the root, and its tones as semitone offsets from the root.
    struct Quality {
        const char *name;
        std::vector<int> tones;
    };
    static const Quality qualities[] = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},    {"maj7", {0, 4, 7, 11}},  {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},      {"add9", {0, 2, 4, 7}},   {"madd9", {0, 2, 3, 7}},
        {"m9", {0, 2, 3, 7, 10}}, {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},
        {"dim", {0, 3, 6}},       {"5", {0, 7}},            {"7sus4", {0, 5, 7, 10}},
    };
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7};
    std::string s = text;
    // Sixteen rows unless a ":rows" suffix is given. The suffix is cut off before the root is
    // read, so "Am:8" lasts 8 rows and a zero or negative count fails.
    c->rows = 16;
    size_t colon = s.find(':');
    if (colon != std::string::npos) {
        if (!Score_int(s.substr(colon + 1), &c->rows) || c->rows <= 0)
            return false;
        s = s.substr(0, colon);
    }
    // Chord roots take an upper-case letter and at most one accidental, and the result is wrapped
    // into 0..11. "Cb" gives (0-1+12)%12 = 11, and "B#" gives 0.
    auto pitchClass = [&](const std::string &t, size_t *used) {
        if (t.empty() || t[0] < 'A' || t[0] > 'G')
            return -1;
        int pc = classes[t[0] - 'A'];
        *used = 1;
        if (t.size() > 1 && (t[1] == '#' || t[1] == 'b')) {
            pc += t[1] == '#' ? 1 : -1;
            *used = 2;
        }
        return (pc + 12) % 12;
    };
    size_t used = 0;
    c->root = pitchClass(s, &used);
    if (c->root < 0)
        return false;
    // What follows the root is the quality plus an optional "/bass"; without a slash the bass
    // equals the root.
    std::string rest = s.substr(used);
    c->bass = c->root;
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        // "C/E": the root is 0, the bass is 4, and the empty remaining quality selects the major
        // triad.
        c->bass = pitchClass(rest.substr(slash + 1), &used);
        if (c->bass < 0)
            return false;
        rest = rest.substr(0, slash);
    }
    // The quality must match an entry exactly. "F#m7" gives root 6 and tones {0,3,7,10}, while an
    // unlisted quality such as "m7b5" fails the whole chord.
    for (const Quality &q : qualities)
        if (rest == q.name) {
            c->tones = q.tones;
            return true;
        }
    return false;
}

// key=value words after the fixed ones; returns false on an unknown key.
static bool Score_options(ScoreReader *r, const std::vector<std::string> &w, size_t first,
                          const std::vector<std::string> &keys, std::vector<std::string> *values)
{
    // Each key starts as "", so callers treat an empty value as "keep the default". A repeated key
    // keeps its last value, and a word without '=' counts as unknown.
    values->assign(keys.size(), "");
    for (size_t i = first; i < w.size(); i++) {
        size_t eq = w[i].find('=');
        int k = eq == std::string::npos ? -1 : Score_find(keys, w[i].substr(0, eq));
        if (k < 0)
            return Score_fail(r, "unknown option '" + w[i] + "'");
        (*values)[k] = w[i].substr(eq + 1);
    }
    return true;
}

// ",Exy" after a token: the effect's digit or letter as a tracker shows it
// (0-9, A-Z) and two hex digits of parameter.
static bool Score_effect(const std::string &s, int *effect, int *param)
{
    // Exactly three characters are required. The effect character must be a digit or an upper-case
    // letter, while the parameter's hex digits may be either case. "A0F" gives effect 10 with
    // parameter 15.
    if (s.size() != 3 || !isxdigit(uint8_t(s[1])) || !isxdigit(uint8_t(s[2])))
        return false;
    if (isdigit(uint8_t(s[0])))
        *effect = s[0] - '0';
    else if (s[0] >= 'A' && s[0] <= 'Z')
        *effect = s[0] - 'A' + 10;
    else
        return false;
    *param = int(strtol(s.substr(1).c_str(), nullptr, 16));
    return true;
}

// Tokens of a line, chord line or pad rhythm. "x*3" repeats: "x - -".
static bool Score_tokens(ScoreReader *r, int kind, const std::vector<std::string> &w, size_t first,
                         std::vector<ScoreToken> *out)
{
    // Suffixes are stripped from the end in a fixed order: '*' first, then ',', then '@'. A word
    // must therefore read note@volume,effect*repeat, as in "c4@40,A0F*2"; any other order makes
    // one of the number parses fail.
    for (size_t i = first; i < w.size(); i++) {
        std::string s = w[i];
        int repeat = 1, volume = -1, effect = -1, param = 0;
        size_t star = s.find('*');
        if (star != std::string::npos) {
            if (!Score_int(s.substr(star + 1), &repeat) || repeat < 1)
                return Score_fail(r, "bad repeat in '" + w[i] + "'");
            s = s.substr(0, star);
        }
        size_t comma = s.find(',');
        if (comma != std::string::npos) {
            if (!Score_effect(s.substr(comma + 1), &effect, &param))
                return Score_fail(r, "bad effect in '" + w[i] + "'");
            s = s.substr(0, comma);
        }
        size_t at = s.find('@');
        if (at != std::string::npos) {
            // Volume is limited to 0..64. -1 in the token means no '@' was given.
            if (!Score_int(s.substr(at + 1), &volume) || volume < 0 || volume > 64)
                return Score_fail(r, "bad volume in '" + w[i] + "'");
            s = s.substr(0, at);
        }
        ScoreToken t = {SCORE_REST, 0, volume, false, effect, param};
        // Only melodic lines can slide, and a lone "~" stays a bad token rather than an empty
        // slide.
        if (kind == SCORE_LINE && s.size() > 1 && s[0] == '~') {
            t.slide = true;
            s = s.substr(1);
        }
        if (s == "-")
            t.kind = SCORE_HOLD;
        else if (s == "^")
            t.kind = SCORE_OFF;
        else if (s == "x" && kind == SCORE_PAD)
            t.kind = SCORE_STRIKE;
        else if (kind == SCORE_LINE && Score_noteName(s, &t.value))
            t.kind = SCORE_NOTE;
        else if (kind == SCORE_CHORDS && s.size() == 1 && strchr("0123456789ROFN", s[0])) {
            t.kind = SCORE_DEGREE;
            // Digits keep their value, and the four letters map to 100..103 so they can never
            // collide with a digit.
            t.value = s == "R" ? 100 : s == "O" ? 101 : s == "F" ? 102 : s == "N" ? 103 : s[0] - '0';
        } else if (s != ".")
            return Score_fail(r, "bad token '" + w[i] + "'");
        out->push_back(t);
        // Extra copies are holds, or rests after a rest, and carry no volume or effect. "x*3"
        // becomes strike, hold, hold, and ".*2" becomes rest, rest.
        for (int k = 1; k < repeat; k++)
            out->push_back({t.kind == SCORE_REST ? SCORE_REST : SCORE_HOLD, 0, -1, false, -1, 0});
    }
    return true;
}

// drums/line/chords/pad VOICE CHANNEL[,CHANNEL..] INSTRUMENT options : tokens
static bool Score_layer(ScoreReader *r, const std::vector<std::string> &w)
{
    Score &sc = *r->score;
    // Any word other than drums, line or chords becomes a pad. This relies on `Score_statement`
    // dispatching only these four words here.
    int kind = w[0] == "drums" ? SCORE_DRUMS : w[0] == "line" ? SCORE_LINE : w[0] == "chords" ? SCORE_CHORDS : SCORE_PAD;
    size_t colon = 0;
    // Position of the first ":" word, or `w.size()` when there is none.
    while (colon < w.size() && w[colon] != ":")
        colon++;
    // Below 4, the kind, voice, channel and instrument words are not all present before the colon.
    // A line with no colon gets no steps, which only a pad may have.
    if (colon < 4)
        return Score_fail(r, "expected: " + w[0] + " VOICE CHANNEL INSTRUMENT [options] : ...");
    ScoreLayer l = {kind, {}, 0, 1, 3, 64, -1, -1, 0, 0, 0, 0, 0, {}};
    // Each comma-separated name must already be in the channels statement. The layer keeps their
    // indices.
    std::stringstream channels(w[2]);
    for (std::string c; std::getline(channels, c, ',');) {
        int ch = Score_find(sc.channels, c);
        if (ch < 0)
            return Score_fail(r, "unknown channel '" + c + "'");
        l.channels.push_back(ch);
    }
    // The instrument number is one-based: a failed lookup (-1) becomes 0, which marks the name as
    // unknown, and the first declared instrument is 1.
    l.instrument = Score_findNamed(sc.instruments, w[3]) + 1;
    if (l.instrument == 0)
        return Score_fail(r, "unknown instrument '" + w[3] + "'");
    std::vector<std::string> v;
    // Only the words before the colon are scanned for options, so steps are never taken for
    // key=value words.
    std::vector<std::string> head(w.begin(), w.begin() + colon);
    // The indices of `v` follow this key order: 0 step, 1 oct, 2 vol, 3 pan, 4 echo, 5 spread, 6
    // swing.
    if (!Score_options(r, head, 4, {"step", "oct", "vol", "pan", "echo", "spread", "swing"}, &v))
        return false;
    // Swing must be 0..15 and spread 0..127. Of the other numbers, only step is range-checked (at
    // least 1).
    if (!v[6].empty() && (!Score_int(v[6], &l.swing) || l.swing < 0 || l.swing > 15))
        return Score_fail(r, "bad swing");
    if (!v[5].empty() && (!Score_int(v[5], &l.spread) || l.spread < 0 || l.spread > 127))
        return Score_fail(r, "bad spread");
    if ((!v[0].empty() && !Score_int(v[0], &l.step)) || (!v[1].empty() && !Score_int(v[1], &l.octave)) ||
        (!v[2].empty() && !Score_int(v[2], &l.volume)) || (!v[3].empty() && !Score_int(v[3], &l.pan)) ||
        l.step < 1)
        return Score_fail(r, "bad number in options");
    // "echo=lead:3:50:4" splits into channel "lead", 3 rows, 50 percent and fade 4. A missing rows
    // or percent field leaves an empty string that fails `Score_int`, while fade may be left out.
    if (!v[4].empty()) {  // echo=CHANNEL:ROWS:PERCENT[:FADE]
        std::stringstream e(v[4]);
        std::string ch, rows, pct, fade;
        std::getline(e, ch, ':');
        std::getline(e, rows, ':');
        std::getline(e, pct, ':');
        std::getline(e, fade, ':');
        l.echoChannel = Score_find(sc.channels, ch);
        if (l.echoChannel < 0 || !Score_int(rows, &l.echoRows) || !Score_int(pct, &l.echoPercent) ||
            (!fade.empty() && (!Score_int(fade, &l.echoFade) || l.echoFade < 0 || l.echoFade > 15)))
            return Score_fail(r, "bad echo '" + v[4] + "'");
    }
    // Each character is one step, and '|' can separate bars. Every character of every word after
    // the colon counts, so "X.x|o.g." gives eight steps.
    if (kind == SCORE_DRUMS) {  // one character a row: X x o g hits of falling strength, r a roll
        for (size_t i = colon + 1; i < w.size(); i++)
            for (char ch : w[i]) {
                const char *hits = ".gox", *at = strchr(hits, ch);
                if (ch == '|')
                    continue;
                if (ch == 'X')
                    l.tokens.push_back({SCORE_STRIKE, 0, 64, false, -1, 0});
                else if (ch == 'r')  // retriggered every 3 ticks: two strokes a row
                    l.tokens.push_back({SCORE_STRIKE, 0, 40, false, XM_FX_EXTENDED, 0x93});
                else if (at && *at)
                    l.tokens.push_back({at == hits ? SCORE_REST : SCORE_STRIKE, 0, int(at - hits) * 16, false, -1, 0});
                else
                    return Score_fail(r, std::string("bad drum step '") + ch + "'");
            }
    } else if (!Score_tokens(r, kind, w, colon + 1, &l.tokens)) {
        return false;
    }
    // Only a pad may have an empty token list.
    if (l.tokens.empty() && kind != SCORE_PAD)
        return Score_fail(r, "no steps");
    // A voice is created by its first layer, and later layers under the same name are added to it.
    // A voice can therefore mix kinds, and play can name it only after that first layer.
    int vi = Score_findNamed(sc.voices, w[1]);
    if (vi < 0) {
        sc.voices.push_back({w[1], {}});
        vi = int(sc.voices.size()) - 1;
    }
    sc.voices[vi].layers.push_back(l);
    return true;
}

// The words are taken by value because play erases "once" from them.
static bool Score_statement(ScoreReader *r, std::vector<std::string> w)
{
    Score &sc = *r->score;
    const std::string &op = w[0];
    std::vector<std::string> v;
    // The title is the remaining words joined by single spaces. Runs of blanks collapse because
    // the line was split into words.
    if (op == "module") {
        sc.title.clear();
        for (size_t i = 1; i < w.size(); i++)
            sc.title += (i > 1 ? " " : "") + w[i];
    } else if (op == "tempo") {
        if (w.size() != 3 || !Score_int(w[1], &sc.bpm) || !Score_int(w[2], &sc.speed))
            return Score_fail(r, "expected: tempo BPM SPEED");
    } else if (op == "gain") {
        if (w.size() != 2 || !Score_int(w[1], &sc.gain) || sc.gain < 0)
            return Score_fail(r, "expected: gain PERCENT");
    } else if (op == "restart") {
        if (w.size() != 2 || !Score_int(w[1], &sc.restart))
            return Score_fail(r, "expected: restart POSITION");
    } else if (op == "channels") {
        // This replaces the list. Layers and echoes look names up here when they are read, so this
        // statement must come before them.
        sc.channels.assign(w.begin() + 1, w.end());
    } else if (op == "inst") {
        if (w.size() < 3)
            return Score_fail(r, "expected: inst NAME KIND [key=value..]");
        // Each key=value goes into the instrument's parameter list, read with `atof`. A
        // non-numeric value becomes 0 without an error.
        ScoreInstrument ins = {w[1], w[2], {}};
        for (size_t i = 3; i < w.size(); i++) {
            size_t eq = w[i].find('=');
            if (eq == std::string::npos)
                return Score_fail(r, "expected key=value, got '" + w[i] + "'");
            ins.params.values.push_back({w[i].substr(0, eq), atof(w[i].c_str() + eq + 1)});
        }
        sc.instruments.push_back(ins);
    } else if (op == "prog") {
        ScoreProgression p = {w.size() > 1 ? w[1] : "", {}};
        for (size_t i = 2; i < w.size(); i++) {
            ScoreChord c;
            if (!Score_chord(w[i], &c))
                return Score_fail(r, "bad chord '" + w[i] + "'");
            p.chords.push_back(c);
        }
        // A bare "prog" or "prog NAME" with no chords is rejected.
        if (p.chords.empty())
            return Score_fail(r, "expected: prog NAME CHORD[:rows]..");
        sc.progressions.push_back(p);
    } else if (op == "drums" || op == "line" || op == "chords" || op == "pad") {
        return Score_layer(r, w);
    } else if (op == "section") {
        // `rows` has no default: an empty value fails `Score_int`, so every section must give
        // "rows=" in 1..256.
        ScoreSection s = {w.size() > 1 ? w[1] : "", 0, -1, 0, 0, 0, -1, {}};
        if (!Score_options(r, w, 2, {"rows", "prog", "key", "speed", "bpm", "break"}, &v))
            return false;
        // Assigns the progression index inside the test, and fails only when a name was given but
        // not found.
        if (!v[1].empty() && (s.progression = Score_findNamed(sc.progressions, v[1])) < 0)
            return Score_fail(r, "unknown progression '" + v[1] + "'");
        if (!Score_int(v[0], &s.rows) || s.rows < 1 || s.rows > 256 || (!v[2].empty() && !Score_int(v[2], &s.key)) ||
            (!v[3].empty() && !Score_int(v[3], &s.speed)) || (!v[4].empty() && !Score_int(v[4], &s.bpm)) ||
            (!v[5].empty() && !Score_int(v[5], &s.breakRow)))
            return Score_fail(r, "bad section numbers");
        sc.sections.push_back(s);
    } else if (op == "play") {
        // A play line belongs to the most recently declared section.
        if (sc.sections.empty() || w.size() < 2)
            return Score_fail(r, "play belongs to a section: play VOICE [+N] [vol=%] [from=] [to=] [skip=] [once]");
        ScorePlay p = {Score_findNamed(sc.voices, w[1]), 0, 100, 0, -1, 0, false};
        if (p.voice < 0)
            return Score_fail(r, "unknown voice '" + w[1] + "'");
        size_t first = 2;
        // Words are never empty, so reading `w[2][0]` is in range. A word starting with a sign is
        // the transposition and moves options one word on.
        if (w.size() > 2 && (w[2][0] == '+' || w[2][0] == '-')) {
            if (!Score_int(w[2], &p.transpose))
                return Score_fail(r, "bad transposition");
            first = 3;
        }
        // "once" may appear anywhere after the voice. Only its first occurrence is removed, and
        // this happens before option parsing so it is not reported as an unknown key.
        auto once = std::find(w.begin() + 2, w.end(), "once");
        if (once != w.end()) {
            p.once = true;
            w.erase(once);
        }
        if (!Score_options(r, w, first, {"vol", "from", "to", "skip"}, &v))
            return false;
        // `to` stays -1 unless given. `from` and `skip` must not be negative.
        if ((!v[0].empty() && !Score_int(v[0], &p.percent)) || (!v[1].empty() && !Score_int(v[1], &p.from)) ||
            (!v[2].empty() && !Score_int(v[2], &p.to)) || (!v[3].empty() && !Score_int(v[3], &p.skip)) ||
            p.skip < 0 || p.from < 0)
            return Score_fail(r, "bad play numbers");
        sc.sections.back().plays.push_back(p);
    } else if (op == "order") {
        // Each name appends a section index, so sections can repeat and several order lines add
        // up.
        for (size_t i = 1; i < w.size(); i++) {
            int s = Score_findNamed(sc.sections, w[i]);
            if (s < 0)
                return Score_fail(r, "unknown section '" + w[i] + "'");
            sc.order.push_back(s);
        }
    } else {
        return Score_fail(r, "unknown statement '" + op + "'");
    }
    return true;
}

bool Score_parse(const std::string &text, Score *score, std::string *error)
{
    *score = Score{"", 125, 6, 100, 0, {}, {}, {}, {}, {}, {}};
    // The line count starts at 0 and is raised before each statement, so the first line reports as
    // 1.
    ScoreReader r = {score, error, 0};
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        r.line++;
        size_t hash = line.find('#');
        // Only the first '#' is examined. When it follows a letter it is a sharp, and the line is
        // kept whole.
        if (hash != std::string::npos && !(hash > 0 && isalpha(uint8_t(line[hash - 1]))))
            line = line.substr(0, hash);
        std::stringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        // Blank and comment-only lines give no words and are skipped. The first failing statement
        // ends parsing with its error already written.
        if (!w.empty() && !Score_statement(&r, w))
            return false;
    }
    // Checked only after the last line, so this error carries the final line's number.
    if (score->order.empty() || score->channels.empty())
        return Score_fail(&r, "a score needs channels and an order");
    return true;
}

// Reads the whole file, parses it and builds the module. A parse or build error gets the path in
// front, giving "path: line N: ...".
bool Score_load(const std::string &path, XmModule *module, std::string *error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << f.rdbuf();
    Score score;
    if (!Score_parse(text.str(), &score, error) || !Score_build(score, module, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}
