// What a window or a page's canvas shows now: a copy of the screen and the
// DAC as last presented, so that a present that would change nothing is
// not made.
#pragma once
#include "vpc.h"

#include <cstdint>
#include <vector>

struct ShownScreen {
    std::vector<uint8_t> screen;  // width x height, without the pitch
    uint8_t dac[768];
    bool stale;                   // nothing or something else shown: present whatever the screen holds
};

// Whether the screen or the DAC differ from what is shown; either way the
// copy is brought up to date, and it is no longer stale.
bool Shown_update(ShownScreen *shown, const VpcDisplay &d);
