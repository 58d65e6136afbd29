// The show's timetable against the modules' rows: every cue is reached, in
// order, and the screens wait as long as a viewer will accept: a still
// picture 2 to 8 seconds, a black or white screen at most 3; the credit
// pictures of the opening fall inside its hold; modules 1 and 2 do not wrap
// before their last part ends, and module 3 outlasts the credits' scroll.
// The table is printed so it can be read with the test's output.
#include "content/music/score.h"
#include "content/music/timeline.h"

#include <cstdio>
#include <gtest/gtest.h>

static const char *const scoreFiles[3] = {"kv33tune.score", "kv33tun2.score", "today.score"};

static ShowTimeline Plan(int module, XmModule *xm)
{
    std::string error;
    std::string path = std::string(AUBADE_SOURCE_DIR) + "/content/music/" + scoreFiles[module - 1];
    EXPECT_TRUE(Score_load(path, xm, &error)) << error;
    ShowTimeline tl = Timeline_compute(*xm, Timeline_steps(module));
    printf("module %d (%s)\n%s", module, scoreFiles[module - 1], Timeline_format(tl).c_str());
    return tl;
}

static void ExpectWaits(const ShowTimeline &tl)
{
    for (const ShowEvent &e : tl.events) {
        SCOPED_TRACE(e.step->what);
        EXPECT_TRUE(e.reached);
        double wait = e.end - e.start;
        switch (e.step->screen) {
        case SCREEN_PICTURE:
            // A picture's cue in two steps (position, then row) is one wait.
            if (e.step->kind == SHOW_WAIT_POSITION && (&e + 1)->step->kind == SHOW_WAIT_ROW)
                wait += (&e + 1)->end - (&e + 1)->start;
            if (e.step->kind == SHOW_WAIT_ROW && (&e - 1)->step->kind == SHOW_WAIT_POSITION)
                break;
            EXPECT_GE(wait, 2.0);
            EXPECT_LE(wait, 8.0);
            break;
        case SCREEN_BLACK:
        case SCREEN_WHITE:
            EXPECT_LE(wait, 3.0);
            break;
        }
    }
}

static const ShowEvent &Event(const ShowTimeline &tl, const char *what)
{
    for (const ShowEvent &e : tl.events)
        if (std::string(e.step->what) == what)
            return e;
    ADD_FAILURE() << "no step " << what;
    return tl.events[0];
}

TEST(MusicTimeline, FirstModuleCarriesTheFirstHalf)
{
    XmModule xm;
    ShowTimeline tl = Plan(1, &xm);
    ExpectWaits(tl);
    EXPECT_LT(tl.showEnd, tl.songEnd);

    // The four credit pictures show while the opening scene is held: from the
    // end of its fade-in until it has passed position 3.
    double songEnd;
    std::vector<XmRowTime> rows = Xm_rowTimes(xm, &songEnd);
    const ShowEvent &hold = Event(tl, "opening scene held to position > 3, row > 69");
    for (const XmRowTime &r : rows)
        if ((r.order == 2 || r.order == 3) && (r.row < 54 || (r.row >= 64 && r.row < 118))) {
            EXPECT_GE(r.start, hold.start) << r.order << "/" << r.row;
            EXPECT_LT(r.start, hold.end) << r.order << "/" << r.row;
        }
    for (int order : {2, 3}) {  // and every credit's rows exist
        const XmPattern &p = xm.patterns[xm.orders[order]];
        EXPECT_GE(p.rows, 118);
    }
    // The hold ends in a pattern long enough to reach row 70.
    EXPECT_EQ(hold.order, 4);
    EXPECT_EQ(hold.row, 70);
}

TEST(MusicTimeline, SecondModuleCarriesTheSecondHalf)
{
    XmModule xm;
    ShowTimeline tl = Plan(2, &xm);
    ExpectWaits(tl);
    EXPECT_LT(tl.showEnd, tl.songEnd);
    // The chapel's cue is a row of this module, not the last row polled in
    // module 1 (row 74 of position 24, below 80).
    EXPECT_EQ(Event(tl, "chapel (black) waits for row 80").row, 80);
    EXPECT_EQ(Event(tl, "the end waits for row 16").order, 30);
}

TEST(MusicTimeline, CreditsModuleLoopsUnderTheScroll)
{
    XmModule xm;
    ShowTimeline tl = Plan(3, &xm);
    EXPECT_GT(xm.restart, 0);  // the intro plays once
    EXPECT_GT(tl.songEnd, 60.0);
}
