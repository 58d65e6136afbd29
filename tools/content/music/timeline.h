// The show's timetable against its music: the parts of each module in
// order, as stretches of fixed length (fades, effects, scenes timed by their
// frame counters) and waits for music cues, laid over the row times of the
// module. It shows when every cue is reached, how long each wait lasts, and
// whether the module would wrap before its last part ends.
#pragma once
#include "content/music/xm_flow.h"

#include <string>
#include <vector>

enum ShowStepKind {
    SHOW_RUN,           // a stretch of fixed length
    SHOW_WAIT_POSITION, // until the position is at least value
    SHOW_WAIT_ROW,      // until the row is at least value, whatever the position
    SHOW_WAIT_OPENING,  // until the position is above 3 and the row above 69
};

enum ShowScreen {
    SCREEN_SCENE,    // a part that animates while it waits
    SCREEN_PICTURE,  // a still picture on screen
    SCREEN_BLACK,
    SCREEN_WHITE,
};

struct ShowStep {
    const char *what;
    int kind;         // ShowStepKind
    double seconds;   // SHOW_RUN: length
    int value;        // waits: the cue's position or row
    int screen;       // ShowScreen during a wait
};

struct ShowEvent {
    const ShowStep *step;
    double start, end;  // seconds from the module's start
    int order, row;     // where the music is at the end
    bool reached;       // false when a wait runs past the end of the song
};

struct ShowTimeline {
    std::vector<ShowEvent> events;
    double songEnd;   // seconds until the module wraps to its restart position
    double showEnd;   // seconds until the last part of the module ends
};

// The parts of module 1, 2 or 3 in show order.
const std::vector<ShowStep> &Timeline_steps(int module);
ShowTimeline Timeline_compute(const XmModule &module, const std::vector<ShowStep> &steps);
// The same over row times heard from a player, which wraps at songEnd.
ShowTimeline Timeline_computeRows(const std::vector<XmRowTime> &rows, double songEnd,
                                  const std::vector<ShowStep> &steps);
std::string Timeline_format(const ShowTimeline &timeline);
