// See scene.h. Frames are drawn as fast as the machine goes; the animation
// time and the fades come from the tick counter, so they keep their speed
// anywhere. A frame is drawn off screen and copied in one block, without
// waiting for the retrace.
#include "scene.h"
#include "display/input.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/timing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

void Scene_drawFrame(float t, uint8_t *buffer, bool clear)
{
    Kit_setKeyframerTime(sceneKeyframer, t);  // the kit wraps t into the animation
    Kit_updateHierarchy(sceneKeyframer);
    if (clear)
        memset(buffer, 0, SCENE_PIXELS);
    Kit_beginFrame(sceneWorld);
    Kit_renderWorld(sceneWorld, buffer);
    Kit_endFrame(sceneWorld);
}

void Scene_present(const uint8_t *buffer)
{
    memcpy(vgaScreen, buffer, SCENE_PIXELS);
}

void Scene_presentOverlay(const uint8_t *buffer, const uint8_t *picture, uint8_t transparent)
{
    for (int i = 0; i < SCENE_PIXELS; i++)
        vgaScreen[i] = picture[i] != transparent ? picture[i] : buffer[i];
}

// Per-scene timing. Fade-in, hold(s), fade-out; each phase names the value
// its end test reads, what that value counts from and where the phase ends.
// Rows: rate, buffer, clear, startCount, countFromStart, timeFactor,
// truncateTime, timeFromStart, phaseCount; phases: fade, steps, read,
// origin, originValue, endAbove, endPerSpan, stepFirst, musicPosition, musicRow.
const PlaybackTiming openingPlayback = {30000, BUFFER_SCENE_NEW, true, 0, false, 1.0, false, false, 3, {
    {PHASE_FADE_IN,   64,  READ_FRESH_COUNT, ORIGIN_FIXED,       0, 64,  0, false, 0, 0},
    {PHASE_HOLD,      0,   READ_MUSIC,       ORIGIN_FIXED,       0, 0,   0, false, 3, 69},
    {PHASE_WHITE_OUT, 100, READ_FRESH_COUNT, ORIGIN_PHASE_BEGIN, 0, 100, 0, false, 0, 0},
}};
// t = trunc(frameCount * 0.75); the fade-out counts from t = 1730 and writes its step first.
const PlaybackTiming greetingsPlayback = {30000, BUFFER_OWN, true, 0, false, 0.75, true, false, 3, {
    {PHASE_FADE_IN,  64, READ_FRESH_COUNT, ORIGIN_FIXED, 0,    64,   0, false, 0, 0},
    {PHASE_HOLD,     0,  READ_FRAME_TIME,  ORIGIN_FIXED, 0,    1730, 0, false, 0, 0},
    {PHASE_FADE_OUT, 64, READ_FRAME_TIME,  ORIGIN_FIXED, 1730, 64,   0, true,  0, 0},
}};
// Starts at tick 70, so the first frame is already at fade step 70 of 128.
const PlaybackTiming fourScreensPlayback = {35000, BUFFER_OWN, false, 70, false, 1.0, false, false, 3, {
    {PHASE_FADE_IN,  128, READ_FRAME_COUNT, ORIGIN_FIXED,      0, 128,  0, false, 0, 0},
    {PHASE_HOLD,     0,   READ_FRAME_COUNT, ORIGIN_FIXED,      0, 2750, 0, false, 0, 0},
    {PHASE_FADE_OUT, 128, READ_FRAME_COUNT, ORIGIN_LAST_FRAME, 0, 128,  0, false, 0, 0},
}};
// t = trunc(frameCount * 0.49); the fade-in stops at step 126 or so, just
// short of full brightness; the fade-out waits for t = 686.
const PlaybackTiming chickenPlayback = {30000, BUFFER_SCENE_NEW, false, 0, false, 0.49, true, false, 4, {
    {PHASE_FADE_IN,  128, READ_FRAME_TIME, ORIGIN_FIXED, 0,   125, 0, true, 0, 0},
    {PHASE_HOLD,     0,   READ_FRAME_TIME, ORIGIN_FIXED, 0,   491, 0, false, 0, 0},
    {PHASE_HOLD,     0,   READ_FRAME_TIME, ORIGIN_FIXED, 0,   676, 0, false, 0, 0},
    {PHASE_FADE_OUT, 64,  READ_FRAME_TIME, ORIGIN_FIXED, 686, 64,  0, true, 0, 0},
}};
// A passage: frameCount starts at the start time; the hold lasts
// (end - start) - 40 ticks.
const PlaybackTiming tunnelObjectPlayback = {30000, BUFFER_SCENE, true, 0, true, 1.0, false, false, 3, {
    {PHASE_FADE_IN,  32, READ_FRESH_COUNT, ORIGIN_START,       0, 32,  0, false, 0, 0},
    {PHASE_HOLD,     0,  READ_FRESH_COUNT, ORIGIN_PHASE_BEGIN, 0, -40, 1, false, 0, 0},
    {PHASE_FADE_OUT, 32, READ_FRESH_COUNT, ORIGIN_PHASE_BEGIN, 0, 32,  0, false, 0, 0},
}};
// A passage: t = frameCount * 0.5 + start; the hold ends once t itself
// passes 2 * (end - start) - 40.
const PlaybackTiming wordPlayback = {30000, BUFFER_SCENE, true, 0, false, 0.5, false, true, 3, {
    {PHASE_FADE_IN,  32, READ_FRESH_TIME, ORIGIN_START,      0, 32,  0, false, 0, 0},
    {PHASE_HOLD,     0,  READ_FRAME_TIME, ORIGIN_FIXED,      0, -40, 2, false, 0, 0},
    {PHASE_FADE_OUT, 32, READ_FRAME_TIME, ORIGIN_LAST_FRAME, 0, 32,  0, false, 0, 0},
}};

static float AnimationTime(const PlaybackTiming &timing, int32_t count, float start)
{
    if (timing.truncateTime)
        return float(std::trunc(double(count) * timing.timeFactor));
    return float(count) * float(timing.timeFactor) + (timing.timeFromStart ? start : 0.0f);
}

static void BeginFade(const PlaybackPhase &phase)
{
    if (phase.fade == PHASE_FADE_OUT)
        Pal_fadeOutBegin(phase.steps);
    else if (phase.fade == PHASE_WHITE_OUT)
        Pal_whiteOutBegin(phase.steps);
}

static void StepFade(const PlaybackPhase &phase, double counted)
{
    if (counted < 0)
        return;  // before the fade's origin the palette stays
    int32_t step = int32_t(counted);
    if (phase.fade == PHASE_FADE_IN)
        Pal_fadeInStep(step);
    else if (phase.fade == PHASE_FADE_OUT)
        Pal_fadeOutStep(step);
    else if (phase.fade == PHASE_WHITE_OUT)
        Pal_whiteOutStep(step);
}

void Scene_play(const PlaybackTiming &timing, const PlaybackHooks &hooks, float start, float end)
{
    uint8_t *buffer = sceneFrameBuffer;
    if (timing.buffer != BUFFER_SCENE) {
        buffer = (uint8_t *)Scene_allocate(SCENE_PIXELS);
        memset(buffer, 0, SCENE_PIXELS);
        if (timing.buffer == BUFFER_SCENE_NEW) {
            free(sceneFrameBuffer);
            sceneFrameBuffer = buffer;
        }
    }
    Pal_saveAndBlack();
    Timer_install(timing.rate, Timer_frameTick);
    Pal_fadeInBegin(timing.phases[0].steps);
    frameCount = timing.countFromStart ? int32_t(start) : timing.startCount;

    int32_t lastCount = frameCount;
    float lastTime = AnimationTime(timing, lastCount, start);
    for (int p = 0; p < timing.phaseCount; p++) {
        const PlaybackPhase &phase = timing.phases[p];
        BeginFade(phase);
        double origin = phase.originValue;
        if (phase.origin == ORIGIN_START)
            origin = start;
        else if (phase.origin == ORIGIN_PHASE_BEGIN)
            origin = frameCount;
        else if (phase.origin == ORIGIN_LAST_FRAME)
            origin = phase.read == READ_FRAME_COUNT ? lastCount : std::trunc(lastTime);
        double limit = phase.endAbove + phase.endPerSpan * (double(end) - double(start));

        while (!Input_keyWaiting()) {
            PlaybackFrame frame = {p, frameCount, 0.0f, buffer};
            frame.time = AnimationTime(timing, frame.count, start);
            if (hooks.beforeDraw)
                hooks.beforeDraw(frame);
            Scene_drawFrame(frame.time, buffer, timing.clear);
            if (hooks.present)
                hooks.present(frame);
            else
                Scene_present(buffer);
            lastCount = frame.count;
            lastTime = frame.time;

            if (phase.read == READ_MUSIC) {
                if (musicPosition > phase.musicPosition && musicRow > phase.musicRow)
                    break;
                continue;
            }
            double value = 0;
            switch (phase.read) {
            case READ_FRESH_COUNT: value = frameCount; break;
            case READ_FRESH_TIME: value = AnimationTime(timing, frameCount, start); break;
            case READ_FRAME_COUNT: value = frame.count; break;
            case READ_FRAME_TIME: value = frame.time; break;
            case READ_MUSIC: break;
            }
            double counted = value - origin;
            if (phase.stepFirst)
                StepFade(phase, counted);
            if (counted > limit)
                break;
            if (!phase.stepFirst)
                StepFade(phase, counted);
        }
        if (hooks.phaseEnded)
            hooks.phaseEnded(p);
    }
    if (timing.buffer == BUFFER_OWN)
        free(buffer);
}
