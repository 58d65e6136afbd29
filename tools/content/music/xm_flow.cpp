/*
 * Follows the order list row by row, applying each row's speed and break effects, to give every
 * row its start time.
 */
#include "content/music/xm_flow.h"

std::vector<XmRowTime> Xm_rowTimes(const XmModule &m, double *end)
{
    std::vector<XmRowTime> rows;
    int speed = m.speed, bpm = m.bpm;
    double t = 0;
    int order = 0, row = 0;
    while (order < int(m.orders.size())) {
        const XmPattern &p = m.patterns[m.orders[order]];
        int breakTo = -1;
        for (int ch = 0; ch < m.channels; ch++) {
            const XmCell &c = p.cells[size_t(row) * m.channels + ch];
            // These effects act before the row's length is added, so a speed change already sets
            // that row's length.
            if (c.effect == XM_FX_SPEED && c.param > 0) {
                if (c.param < 32)
                    speed = c.param;
                else
                    bpm = c.param;
            } else if (c.effect == XM_FX_BREAK) {
                // The two hex digits are read as decimal, so param 0x16 means row 16.
                breakTo = (c.param >> 4) * 10 + (c.param & 15);
            }
        }
        rows.push_back({order, row, t});
        // A row lasts speed ticks of 2.5 / bpm seconds each, so speed 6 at 125 bpm gives 0.12 s.
        t += speed * 2.5 / bpm;
        if (breakTo >= 0 || ++row >= p.rows) {
            order++;
            row = breakTo >= 0 ? breakTo : 0;
            if (order < int(m.orders.size()) && row >= m.patterns[m.orders[order]].rows)
                row = 0;
        }
    }
    *end = t;
    return rows;
}
