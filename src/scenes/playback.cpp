// See scene.h. Frames are drawn as fast as the machine goes; the animation
// time and the fades come from the tick counter, so they keep their speed
// anywhere. A frame is drawn off screen and copied in one block, without
// waiting for the retrace.
#include "scene.h"
#include "display/input.h"
#include "display/palette.h"
#include "display/video.h"
#include "music/timing.h"
#include "sys/trace.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

void Scene_drawFrame(float t, uint8_t *buffer, bool clear, bool again)
{
    Trace_probe(clear ? "frame time, cleared" : "frame time", t);
    if (again)
        return;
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
    // Both bytes are read before the choice and the screen's address once
    // (a byte stored through the global could be the global itself), so the
    // loop goes sixteen bytes at a time.
    uint8_t *screen = vgaScreen;
    for (int i = 0; i < SCENE_PIXELS; i++) {
        uint8_t p = picture[i], b = buffer[i];
        screen[i] = p != transparent ? p : b;
    }
}

// Per-scene timing. Fade-in, hold(s), fade-out; each phase names the value
// its end test reads, what that value counts from and where the phase ends.
const PlaybackTiming openingPlayback = {
    .rate = 30000, .buffer = BUFFER_SCENE_NEW, .clear = true, .tickFrames = true, .startCount = 0,
    .countFromStart = false,
    .timeFactor = 1.0, .truncateTime = false, .timeFromStart = false, .phaseCount = 3,
    .phases = {
        {.fade = PHASE_FADE_IN, .steps = 64, .read = READ_FRESH_COUNT, .origin = ORIGIN_FIXED, .endAbove = 64},
        {.fade = PHASE_HOLD, .read = READ_MUSIC, .origin = ORIGIN_FIXED, .musicPosition = 3, .musicRow = 69},
        {.fade = PHASE_WHITE_OUT, .steps = 100, .read = READ_FRESH_COUNT, .origin = ORIGIN_PHASE_BEGIN,
         .endAbove = 100},
    }};
// t = trunc(frameCount * 0.75); the fade-out counts from t = 1730 and writes its step first.
const PlaybackTiming greetingsPlayback = {
    .rate = 30000, .buffer = BUFFER_OWN, .clear = true, .tickFrames = false, .startCount = 0, .countFromStart = false,
    .timeFactor = 0.75, .truncateTime = true, .timeFromStart = false, .phaseCount = 3,
    .phases = {
        {.fade = PHASE_FADE_IN, .steps = 64, .read = READ_FRESH_COUNT, .origin = ORIGIN_FIXED, .endAbove = 64},
        {.fade = PHASE_HOLD, .read = READ_FRAME_TIME, .origin = ORIGIN_FIXED, .endAbove = 1730},
        {.fade = PHASE_FADE_OUT, .steps = 64, .read = READ_FRAME_TIME, .origin = ORIGIN_FIXED,
         .originValue = 1730, .endAbove = 64, .stepFirst = true},
    }};
// Starts at tick 70, so the first frame is already at fade step 70 of 128.
const PlaybackTiming fourScreensPlayback = {
    .rate = 35000, .buffer = BUFFER_OWN, .clear = false, .tickFrames = true, .startCount = 70,
    .countFromStart = false,
    .timeFactor = 1.0, .truncateTime = false, .timeFromStart = false, .phaseCount = 3,
    .phases = {
        {.fade = PHASE_FADE_IN, .steps = 128, .read = READ_FRAME_COUNT, .origin = ORIGIN_FIXED, .endAbove = 128},
        {.fade = PHASE_HOLD, .read = READ_FRAME_COUNT, .origin = ORIGIN_FIXED, .endAbove = 2750},
        {.fade = PHASE_FADE_OUT, .steps = 128, .read = READ_FRAME_COUNT, .origin = ORIGIN_LAST_FRAME,
         .endAbove = 128},
    }};
// t = trunc(frameCount * 0.49); the fade-in stops at step 126 or so, just
// short of full brightness; the fade-out waits for t = 686.
const PlaybackTiming chickenPlayback = {
    .rate = 30000, .buffer = BUFFER_SCENE_NEW, .clear = false, .tickFrames = false, .startCount = 0,
    .countFromStart = false,
    .timeFactor = 0.49, .truncateTime = true, .timeFromStart = false, .phaseCount = 4,
    .phases = {
        {.fade = PHASE_FADE_IN, .steps = 128, .read = READ_FRAME_TIME, .origin = ORIGIN_FIXED, .endAbove = 125,
         .stepFirst = true},
        {.fade = PHASE_HOLD, .read = READ_FRAME_TIME, .origin = ORIGIN_FIXED, .endAbove = 491},
        {.fade = PHASE_HOLD, .read = READ_FRAME_TIME, .origin = ORIGIN_FIXED, .endAbove = 676},
        {.fade = PHASE_FADE_OUT, .steps = 64, .read = READ_FRAME_TIME, .origin = ORIGIN_FIXED,
         .originValue = 686, .endAbove = 64, .stepFirst = true},
    }};
// A passage: frameCount starts at the start time; the hold lasts
// (end - start) - 40 ticks.
const PlaybackTiming tunnelObjectPlayback = {
    .rate = 30000, .buffer = BUFFER_SCENE, .clear = true, .tickFrames = true, .startCount = 0, .countFromStart = true,
    .timeFactor = 1.0, .truncateTime = false, .timeFromStart = false, .phaseCount = 3,
    .phases = {
        {.fade = PHASE_FADE_IN, .steps = 32, .read = READ_FRESH_COUNT, .origin = ORIGIN_START, .endAbove = 32},
        {.fade = PHASE_HOLD, .read = READ_FRESH_COUNT, .origin = ORIGIN_PHASE_BEGIN, .endAbove = -40,
         .endPerSpan = 1},
        {.fade = PHASE_FADE_OUT, .steps = 32, .read = READ_FRESH_COUNT, .origin = ORIGIN_PHASE_BEGIN,
         .endAbove = 32},
    }};
// A passage: t = frameCount * 0.5 + start; the hold ends once t itself
// passes 2 * (end - start) - 40.
const PlaybackTiming wordPlayback = {
    .rate = 30000, .buffer = BUFFER_SCENE, .clear = true, .tickFrames = true, .startCount = 0, .countFromStart = false,
    .timeFactor = 0.5, .truncateTime = false, .timeFromStart = true, .phaseCount = 3,
    .phases = {
        {.fade = PHASE_FADE_IN, .steps = 32, .read = READ_FRESH_TIME, .origin = ORIGIN_START, .endAbove = 32},
        {.fade = PHASE_HOLD, .read = READ_FRAME_TIME, .origin = ORIGIN_FIXED, .endAbove = -40, .endPerSpan = 2},
        {.fade = PHASE_FADE_OUT, .steps = 32, .read = READ_FRAME_TIME, .origin = ORIGIN_LAST_FRAME,
         .endAbove = 32},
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
    int32_t drawnCount = 0;
    int drawnPhase = -1;  // none drawn yet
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
            PlaybackFrame frame = {p, frameCount, 0.0f, buffer, false};
            frame.time = AnimationTime(timing, frame.count, start);
            // The display refreshes faster than the ticks come: a frame at
            // the tick and phase already drawn would put the same pixels back.
            frame.again = timing.tickFrames && p == drawnPhase && frame.count == drawnCount;
            if (hooks.beforeDraw)
                hooks.beforeDraw(frame);
            Scene_drawFrame(frame.time, buffer, timing.clear, frame.again);
            drawnCount = frame.count;
            drawnPhase = p;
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
