// When each row of a module plays: the song followed through its order list
// with the speed, tempo and pattern-break effects that steer it, as a
// FastTracker 2 player does, for one pass up to the end of the order list.
#pragma once
#include "content/music/xm_writer.h"

#include <vector>

struct XmRowTime {
    int order;       // position in the order list
    int row;         // row of the pattern at that position
    double start;    // seconds from the start of the song
};

// Every row of the first pass in playing order; *end receives the time at
// which the pass ends and the song wraps to its restart position.
std::vector<XmRowTime> Xm_rowTimes(const XmModule &module, double *end);
