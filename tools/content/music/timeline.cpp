/*
 * Lays each module's show steps over its row times to find when every part starts and ends.
 * Timeline_computeRows walks the steps in order, keeping a running clock and the index of the row
 * playing at that time. A run pushes the clock forward, while a wait scans forward through the
 * rows for its cue. Timeline_compute first derives the row times from the module itself, and
 * Timeline_format prints one line per event followed by a summary line.
 */
#include "content/music/timeline.h"

#include <cstdio>

// Lengths at nominal speed: a fade of n ticks at r Hz lasts n / r seconds;
// the effects and scenes last as long as their frame counters say.
static const std::vector<ShowStep> showModule1 = {
    {"plaque fade-in", SHOW_RUN, 1.6, 0, 0},
    {"plaque waits for position 1", SHOW_WAIT_POSITION, 0, 1, SCREEN_PICTURE},
    {"plaque fade-out", SHOW_RUN, 1.6, 0, 0},
    {"opening scene fade-in", SHOW_RUN, 2.1, 0, 0},
    {"opening scene held to position > 3, row > 69", SHOW_WAIT_OPENING, 0, 0, SCREEN_SCENE},
    {"opening white-out", SHOW_RUN, 3.3, 0, 0},
    {"white screen waits for position 5", SHOW_WAIT_POSITION, 0, 5, SCREEN_WHITE},
    {"multi-screen", SHOW_RUN, 37.9, 0, 0},
    {"boi2 fade-in", SHOW_RUN, 1.5, 0, 0},
    {"boi2 waits for position 10", SHOW_WAIT_POSITION, 0, 10, SCREEN_PICTURE},
    {"boi2 waits for row 106", SHOW_WAIT_ROW, 0, 106, SCREEN_PICTURE},
    {"boi2 fade-out", SHOW_RUN, 1.1, 0, 0},
    {"black screen waits for position 11", SHOW_WAIT_POSITION, 0, 11, SCREEN_BLACK},
    {"greetings", SHOW_RUN, 79.8, 0, 0},
    {"black screen waits for position 19", SHOW_WAIT_POSITION, 0, 19, SCREEN_BLACK},
    {"black screen waits for row 64", SHOW_WAIT_ROW, 0, 64, SCREEN_BLACK},
    {"plasma", SHOW_RUN, 22.5, 0, 0},
    {"4screenp fade-in", SHOW_RUN, 1.1, 0, 0},
    {"4screenp waits for position 24", SHOW_WAIT_POSITION, 0, 24, SCREEN_PICTURE},
    {"4screenp waits for row 74", SHOW_WAIT_ROW, 0, 74, SCREEN_PICTURE},
    {"4screenp fade-out", SHOW_RUN, 1.1, 0, 0},
    {"four-screens", SHOW_RUN, 80.3, 0, 0},
    {"module fade-out", SHOW_RUN, 0.64, 0, 0},
};

static const std::vector<ShowStep> showModule2 = {
    {"chapel (black) waits for row 80", SHOW_WAIT_ROW, 0, 80, SCREEN_BLACK},
    {"chapel fade-in", SHOW_RUN, 5.0, 0, 0},
    {"chapel waits for position 2", SHOW_WAIT_POSITION, 0, 2, SCREEN_PICTURE},
    {"chapel fade-out", SHOW_RUN, 4.3, 0, 0},
    {"wisdom", SHOW_RUN, 41.8, 0, 0},
    {"bigpizza fade-in", SHOW_RUN, 2.1, 0, 0},
    {"bigpizza waits for position 11", SHOW_WAIT_POSITION, 0, 11, SCREEN_PICTURE},
    {"bigpizza fade-out", SHOW_RUN, 2.1, 0, 0},
    {"chicken", SHOW_RUN, 51.1, 0, 0},
    {"black screen waits for position 19", SHOW_WAIT_POSITION, 0, 19, SCREEN_BLACK},
    {"tunnel", SHOW_RUN, 62.5, 0, 0},
    {"black screen waits for position 30", SHOW_WAIT_POSITION, 0, 30, SCREEN_BLACK},
    {"the end fade-in", SHOW_RUN, 0.5, 0, 0},
    {"the end waits for row 16", SHOW_WAIT_ROW, 0, 16, SCREEN_PICTURE},
    {"the end fade-out", SHOW_RUN, 0.53, 0, 0},
    {"module fade-out", SHOW_RUN, 0.64, 0, 0},
};

static const std::vector<ShowStep> showModule3 = {
    {"credits fade-in", SHOW_RUN, 4.3, 0, 0},
    {"credits scroll", SHOW_RUN, 135.0, 0, 0},
};

const std::vector<ShowStep> &Timeline_steps(int module)
{
    // Any module number other than 1 or 2 gets module 3's list.
    return module == 1 ? showModule1 : module == 2 ? showModule2 : showModule3;
}

// SHOW_WAIT_OPENING, and any other kind reaching the last line, needs both tests, so order 4 row
// 70 holds but order 4 row 69 and order 3 row 80 do not.
static bool Timeline_holds(const ShowStep &s, const XmRowTime &r)
{
    if (s.kind == SHOW_WAIT_POSITION) return r.order >= s.value;
    if (s.kind == SHOW_WAIT_ROW) return r.row >= s.value;
    return r.order > 3 && r.row > 69;
}

ShowTimeline Timeline_compute(const XmModule &module, const std::vector<ShowStep> &steps)
{
    double songEnd;
    std::vector<XmRowTime> rows = Xm_rowTimes(module, &songEnd);
    return Timeline_computeRows(rows, songEnd, steps);
}

ShowTimeline Timeline_computeRows(const std::vector<XmRowTime> &rows, double songEnd,
                                  const std::vector<ShowStep> &steps)
{
    ShowTimeline tl;
    tl.songEnd = songEnd;
    double now = 0;
    size_t at = 0;  // the row playing at `now`
    for (const ShowStep &s : steps) {
        ShowEvent e = {&s, now, now, 0, 0, true};
        if (s.kind == SHOW_RUN) {
            now += s.seconds;
            // Advances to the last row that has started by the new time, so at names the row
            // playing when the run ends.
            while (at + 1 < rows.size() && rows[at + 1].start <= now)
                at++;
        } else {
            // The scan resumes from the current row, so a row wait after a position wait finds the
            // first matching row at or past where the music already is; a cue that already holds
            // makes the wait last no time.
            while (at < rows.size() && !Timeline_holds(s, rows[at]))
                at++;
            // When no row matches, the wait is marked unreached, lasts until songEnd and ends on
            // the last row.
            if (at == rows.size()) {
                e.reached = false;
                at = rows.size() - 1;
                now = tl.songEnd;
            } else if (rows[at].start > now) {
                now = rows[at].start;
            }
        }
        e.end = now;
        e.order = rows[at].order;
        e.row = rows[at].row;
        tl.events.push_back(e);
    }
    // A showEnd later than songEnd means the module would wrap before its last part ends.
    tl.showEnd = now;
    return tl;
}

std::string Timeline_format(const ShowTimeline &tl)
{
    std::string out;
    char line[200];
    for (const ShowEvent &e : tl.events) {
        bool wait = e.step->kind != SHOW_RUN;
        // Fixed column widths keep the lines aligned, and waits that never reach their cue are
        // flagged on their own line.
        snprintf(line, sizeof line, "%7.2f %7.2f  %-46s %s %5.2f s  at %2d/%3d%s\n", e.start, e.end, e.step->what,
                 wait ? "wait" : "run ", e.end - e.start, e.order, e.row, e.reached ? "" : "  NOT REACHED");
        out += line;
    }
    snprintf(line, sizeof line, "last part ends %.2f s, song wraps at %.2f s\n", tl.showEnd, tl.songEnd);
    return out + line;
}
