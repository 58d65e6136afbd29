// aubade-record: the demo on the virtual clock, headless, written to files.
// Its output depends on nothing but the build and the archive, so two runs
// give the same bytes on any machine.
#include "record.h"
#include "app/demo.h"
#include "display/host/crt.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "display/host/shot.h"
#include "music/soundkit/soundkit.h"
#include "sys/clock.h"
#include "sys/trace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static struct {
    double until;        // seconds, < 0 to run to the end
    std::string framesDir;
    double every;        // seconds between frames and sheet pictures
    std::string sheet;
    std::string wav;
    std::string video;
    VideoFormat format;
    bool keyAfterCredits;
    bool crt;            // frames with the CRT look
    int64_t nextFrame;   // milliseconds of the next frame to keep
    bool lastModule;     // the credits' module was loaded
    bool finished;
    bool failed;         // some output could not be written: the status is not 0
} rec = {.until = -1, .framesDir = "", .every = 10.0, .sheet = "", .wav = "", .video = "", .format = VIDEO_DEFAULT,
         .keyAfterCredits = false, .crt = false, .nextFrame = 0, .lastModule = false, .finished = false, .failed = false};

// The video shows at each of its instants the frame that was on screen then:
// the last frame presented is held until the next one comes.
static struct {
    std::vector<uint32_t> held;  // the frame on screen, at its own size
    int heldWidth, heldHeight;
    bool scaled;                 // frame holds held at the video's size
    RgbImage frame;
    int64_t written;             // video frames so far
} vid;

// A progress line on a terminal: the part, how far, how fast.
static struct {
    bool shown;
    const char *part;
    double totalSeconds;  // the show's expected length
    std::chrono::steady_clock::time_point start, last;
} progress;

// The credits fade in for 4.3 s and scroll for 135 s after their module
// starts, then wait for a key: it comes a little after that.
constexpr double CREDITS_SECONDS = 141.0;
// The whole show with a key after the credits, for the progress line until
// the key's time is known; the program's last fade takes this much after it.
constexpr double SHOW_SECONDS = 631.0;
constexpr double AFTER_KEY_SECONDS = 4.3;

struct PartName {
    const char *event;  // the trace event that starts it
    const char *name;
};
static const PartName partNames[] = {
    {.event = "group 1 begin", .name = "opening"},
    {.event = "group 2 begin", .name = "multi-screen"},
    {.event = "group 3 begin", .name = "greetings"},
    {.event = "group 4 begin", .name = "plasma"},
    {.event = "group 5 begin", .name = "four screens"},
    {.event = "group 6 begin", .name = "word and wisdom"},
    {.event = "group 7 begin", .name = "chicken"},
    {.event = "group 8 begin", .name = "tunnel"},
    {.event = "group 9 begin", .name = "the end"},
    {.event = "group 10 begin", .name = "credits"},
};

static const char usage[] =
    "usage: aubade-record [options]\n"
    "Plays the demo from ./bindat.imc on a virtual clock, without a window,\n"
    "and writes what it shows and plays to files.\n"
    "\n"
    "  --until SECONDS        stop at this clock time (default: the end of the show)\n"
    "  --key-at SECONDS       press a key at this clock time\n"
    "  --wav FILE             all audio, 48 kHz 16-bit stereo\n"
    "  --frames DIR           PNG frames, 640 x 480, named tMMMMMMM.png by clock milliseconds\n"
    "  --every SECONDS        time between kept frames and sheet pictures (default 10)\n"
    "  --contact-sheet FILE   a PNG grid of frames across the run, labelled with their times\n"
    "  --crt                  --frames with the CRT look of AUBADE_SCALE=crt, 1440 x 1080\n"
    "  --trace FILE           the host trace\n"
    "  --video FILE           a video with sound through the ffmpeg program: H.264 and AAC,\n"
    "                         4:3, the pixels scaled by nearest\n"
    "  --size WxH             the video's size (default 1440x1080)\n"
    "  --fps 60|70            the video's rate (default 60): 70 is every frame of the display,\n"
    "                         60 the frame on screen at each sixtieth of a second\n"
    "  --key-after-credits    press a key once the credits text has scrolled by\n"
    "  --help                 this text\n";

static void EmitVideoFrames(int64_t count)
{
    for (; vid.written < count; vid.written++) {
        if (!vid.scaled) {
            Record_scaleNearest(vid.held.data(), vid.heldWidth, vid.heldHeight, &vid.frame);
            vid.scaled = true;
        }
        Video_append(vid.frame);
    }
}

static void ShowProgress(bool last)
{
    if (!progress.shown)
        return;
    auto now = std::chrono::steady_clock::now();
    if (!last && now - progress.last < std::chrono::milliseconds(250))
        return;
    progress.last = now;
    double seconds = Clock_seconds();
    double wall = std::chrono::duration<double>(now - progress.start).count();
    int percent = last ? 100 : std::min(99, int(seconds * 100 / progress.totalSeconds));
    fprintf(stderr, "\r\033[KRecording %-16s %3d%%  %5.1fx real time", progress.part, percent,
            wall > 0 ? seconds / wall : 0.0);
    if (last)
        fputc('\n', stderr);
}

static void CannotWrite(const std::string &path)
{
    fprintf(stderr, "aubade-record: cannot write %s\n", path.c_str());
    rec.failed = true;
}

static void Finish()
{
    if (rec.finished)
        return;
    rec.finished = true;
    ShowProgress(true);
    if (!rec.video.empty())
        EmitVideoFrames(Video_framesBefore(Clock_frames(), rec.format.fps));
    if (!Wav_close())
        CannotWrite(rec.wav);
    if (!rec.video.empty() && !Video_close(rec.wav, rec.video))
        CannotWrite(rec.video);
    if (!rec.sheet.empty() && !Sheet_write(rec.sheet))
        CannotWrite(rec.sheet);
}

// A kept frame with the CRT look, as the screenshot key saves it: 1440 x 1080.
static RgbImage CrtLook(const uint32_t *pixels, int width, int height)
{
    int rows = Crt_rowsPerLine(SHOT_HEIGHT, height);
    std::vector<uint32_t> bands(size_t(width) * height * rows), look(size_t(SHOT_WIDTH) * SHOT_HEIGHT);
    Crt_expand(pixels, width, height, rows, bands.data());
    Shot_scaleSharp(bands.data(), width, height * rows, look.data(), SHOT_WIDTH, SHOT_HEIGHT);
    RgbImage out = {SHOT_WIDTH, SHOT_HEIGHT, {}};
    Record_scaleNearest(look.data(), SHOT_WIDTH, SHOT_HEIGHT, &out);
    return out;
}

// Whether OnFrame would use the frame shown now: the video holds every
// one, pictures are kept one per --every.
static bool FrameDue()
{
    if (!rec.video.empty())
        return true;
    return !(rec.framesDir.empty() && rec.sheet.empty()) && Clock_frames() * 1000 / CLOCK_RATE >= rec.nextFrame;
}

static void OnFrame(const uint32_t *pixels, int width, int height)
{
    if (!rec.video.empty()) {
        // The frame on screen until now goes out for every video instant it covered.
        EmitVideoFrames(Video_framesBefore(Clock_frames(), rec.format.fps));
        vid.held.assign(pixels, pixels + size_t(width) * height);
        vid.heldWidth = width;
        vid.heldHeight = height;
        vid.scaled = false;
    }
    int64_t ms = Clock_frames() * 1000 / CLOCK_RATE;
    if (ms < rec.nextFrame || (rec.framesDir.empty() && rec.sheet.empty()))
        return;
    rec.nextFrame = ms - ms % int64_t(rec.every * 1000) + int64_t(rec.every * 1000);
    RgbImage image = Record_toAspect(pixels, width, height);
    if (!rec.framesDir.empty()) {
        char name[32];
        snprintf(name, sizeof name, "/t%07lld.png", (long long)ms);
        if (!Png_write(rec.framesDir + name, rec.crt ? CrtLook(pixels, width, height) : image)) {
            CannotWrite(rec.framesDir + name);
            rec.framesDir.clear();  // one line is enough: the rest would fail alike
        }
    }
    if (!rec.sheet.empty())
        Sheet_add(image, ms);
}

static void OnTime(int64_t from, int64_t to)
{
    ShowProgress(false);
    if (rec.until >= 0 && to >= int64_t(rec.until * CLOCK_RATE)) {
        Finish();
        exit(rec.failed ? 1 : 0);
    }
}

static void OnEvent(const char *event)
{
    for (const PartName &p : partNames)
        if (!strcmp(event, p.event))
            progress.part = p.name;
    if (!strcmp(event, "module load today.xm")) {
        rec.lastModule = true;
    } else if (rec.lastModule && rec.keyAfterCredits && !strcmp(event, "module play")) {
        Host_setKeyAt(Clock_seconds() + CREDITS_SECONDS);
        if (rec.until < 0)
            progress.totalSeconds = Clock_seconds() + CREDITS_SECONDS + AFTER_KEY_SECONDS;
    }
}

// A time in seconds: a whole number or a decimal, not below zero.
static bool ParseSeconds(const char *option, const char *text, double *seconds)
{
    char *end;
    errno = 0;
    double value = strtod(text, &end);
    if (end == text || *end || errno || !std::isfinite(value) || value < 0) {
        fprintf(stderr, "aubade-record: %s wants a number of seconds, not %s\n", option, text);
        return false;
    }
    *seconds = value;
    return true;
}

static bool NeedValue(int i, int argc, const char *option)
{
    if (i + 1 < argc)
        return true;
    fprintf(stderr, "aubade-record: %s needs a value\n%s", option, usage);
    return false;
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "--help")) {
            fputs(usage, stdout);
            return 0;
        }
        if (!strcmp(a, "--key-after-credits")) {
            rec.keyAfterCredits = true;
            continue;
        }
        if (!strcmp(a, "--crt")) {
            rec.crt = true;
            continue;
        }
        bool known = !strcmp(a, "--until") || !strcmp(a, "--key-at") || !strcmp(a, "--wav") ||
                     !strcmp(a, "--frames") || !strcmp(a, "--every") || !strcmp(a, "--contact-sheet") ||
                     !strcmp(a, "--trace") || !strcmp(a, "--video") || !strcmp(a, "--size") ||
                     !strcmp(a, "--fps");
        if (!known) {
            fprintf(stderr, "aubade-record: unknown option %s\n%s", a, usage);
            return 1;
        }
        if (!NeedValue(i, argc, a))
            return 1;
        const char *v = argv[++i];
        double seconds = 0;  // set for the options that take seconds
        if (!strcmp(a, "--until") || !strcmp(a, "--key-at") || !strcmp(a, "--every")) {
            if (!ParseSeconds(a, v, &seconds))
                return 1;
        }
        if (!strcmp(a, "--until"))
            rec.until = seconds;
        else if (!strcmp(a, "--key-at"))
            setenv("AUBADE_KEY_AT", v, 1);
        else if (!strcmp(a, "--wav"))
            rec.wav = v;
        else if (!strcmp(a, "--frames"))
            rec.framesDir = v;
        else if (!strcmp(a, "--every"))
            rec.every = seconds;
        else if (!strcmp(a, "--contact-sheet"))
            rec.sheet = v;
        else if (!strcmp(a, "--video"))
            rec.video = v;
        else if (!strcmp(a, "--size")) {
            if (!Video_parseSize(v, &rec.format)) {
                fprintf(stderr, "aubade-record: --size wants WIDTHxHEIGHT, even, e.g. 1440x1080, not %s\n", v);
                return 1;
            }
        } else if (!strcmp(a, "--fps")) {
            if (!Video_parseFps(v, &rec.format)) {
                fprintf(stderr, "aubade-record: --fps wants 60 or 70, not %s\n", v);
                return 1;
            }
        } else
            setenv("AUBADE_TRACE", v, 1);
    }
    if (rec.every <= 0) {
        fprintf(stderr, "aubade-record: --every must be above 0\n");
        return 1;
    }
    if (!rec.video.empty() && (!Video_available() || !Video_open(rec.format))) {
        fprintf(stderr, "aubade-record: cannot run ffmpeg for %s\n", rec.video.c_str());
        return 1;
    }
    if (!rec.video.empty()) {
        // The first instants, before anything is presented: a black screen.
        vid.held.assign(320 * 200, 0);
        vid.heldWidth = 320;
        vid.heldHeight = 200;
        vid.frame = {rec.format.width, rec.format.height, {}};
        if (rec.wav.empty())
            rec.wav = Video_scratchPath("sound.wav");
    }
    if (!rec.framesDir.empty() && mkdir(rec.framesDir.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "aubade-record: cannot make %s: %s\n", rec.framesDir.c_str(), strerror(errno));
        return 1;
    }
    if (!rec.wav.empty() && !Wav_open(rec.wav, CLOCK_RATE)) {
        fprintf(stderr, "aubade-record: cannot write %s\n", rec.wav.c_str());
        return 1;
    }

    progress.shown = isatty(STDERR_FILENO);
    progress.part = "start-up";
    progress.totalSeconds = rec.until >= 0 ? std::max(rec.until, 0.001) : SHOW_SECONDS;
    progress.start = progress.last = std::chrono::steady_clock::now();

    setenv("AUBADE_CLOCK", "virtual", 1);
    setenv("AUBADE_VIDEO", "none", 1);
    Host_init();
    if (getenv("AUBADE_TRACE") && *getenv("AUBADE_TRACE") && !Trace_isOpen())
        return 1;  // the host has said which file it cannot write
    atexit(Finish);  // also after a fatal exit of the show
    atexit(Host_shutdown);
    Clock_addListener(OnTime);
    Trace_setListener(OnEvent);
    Present_setCapture(OnFrame);
    Present_setCaptureDue(FrameDue);
    Sound_setCapture(Wav_append);
    char name[] = "aubade";
    char *demoArgv[] = {name, nullptr};
    int status = Demo_run(1, demoArgv);
    Finish();
    return status ? status : rec.failed;
}
