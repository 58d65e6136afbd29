// aubade-record: the demo on the virtual clock, headless, written to files.
// Its output depends on nothing but the build and the archive, so two runs
// give the same bytes on any machine.
#include "record.h"
#include "app/demo.h"
#include "display/host/host.h"
#include "display/host/present.h"
#include "music/soundkit/soundkit.h"
#include "sys/clock.h"
#include "sys/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

static struct {
    double until;        // seconds, < 0 to run to the end
    std::string framesDir;
    double every;        // seconds between frames and sheet pictures
    std::string sheet;
    std::string wav;
    std::string video;
    bool keyAfterCredits;
    int64_t nextFrame;   // milliseconds of the next frame to keep
    int64_t shown;       // frames presented so far
    bool lastModule;     // the credits' module was loaded
    bool finished;
} rec = {-1, "", 10.0, "", "", "", false, 0, 0, false, false};

// The credits fade in for 4.3 s and scroll for 135 s after their module
// starts, then wait for a key: it comes a little after that.
constexpr double CREDITS_SECONDS = 141.0;
constexpr int VIDEO_RATE = 35;  // every other frame of the 70 Hz display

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
    "  --trace FILE           the host trace\n"
    "  --video FILE           a video with sound, through the ffmpeg program\n"
    "  --key-after-credits    press a key once the credits text has scrolled by\n"
    "  --help                 this text\n";

static void Finish()
{
    if (rec.finished)
        return;
    rec.finished = true;
    if (!Wav_close())
        fprintf(stderr, "aubade-record: cannot write %s\n", rec.wav.c_str());
    if (!rec.video.empty() && !Video_close(rec.wav, rec.video))
        fprintf(stderr, "aubade-record: cannot write %s\n", rec.video.c_str());
    if (!rec.sheet.empty() && !Sheet_write(rec.sheet))
        fprintf(stderr, "aubade-record: cannot write %s\n", rec.sheet.c_str());
}

static void OnFrame(const uint32_t *pixels, int width, int height)
{
    if (!rec.video.empty() && rec.shown++ % 2 == 0)
        Video_append(Record_toAspect(pixels, width, height));
    int64_t ms = Clock_frames() * 1000 / CLOCK_RATE;
    if (ms < rec.nextFrame || (rec.framesDir.empty() && rec.sheet.empty()))
        return;
    rec.nextFrame = ms - ms % int64_t(rec.every * 1000) + int64_t(rec.every * 1000);
    RgbImage image = Record_toAspect(pixels, width, height);
    if (!rec.framesDir.empty()) {
        char name[32];
        snprintf(name, sizeof name, "/t%07lld.png", (long long)ms);
        if (!Png_write(rec.framesDir + name, image))
            fprintf(stderr, "aubade-record: cannot write %s%s\n", rec.framesDir.c_str(), name);
    }
    if (!rec.sheet.empty())
        Sheet_add(image, ms);
}

static void OnTime(int64_t from, int64_t to)
{
    if (rec.until >= 0 && to >= int64_t(rec.until * CLOCK_RATE)) {
        Finish();
        exit(0);
    }
}

static void OnEvent(const char *event)
{
    if (!strcmp(event, "module load today.xm"))
        rec.lastModule = true;
    else if (rec.lastModule && rec.keyAfterCredits && !strcmp(event, "module play"))
        Host_setKeyAt(Clock_seconds() + CREDITS_SECONDS);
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
        bool known = !strcmp(a, "--until") || !strcmp(a, "--key-at") || !strcmp(a, "--wav") ||
                     !strcmp(a, "--frames") || !strcmp(a, "--every") || !strcmp(a, "--contact-sheet") ||
                     !strcmp(a, "--trace") || !strcmp(a, "--video");
        if (!known) {
            fprintf(stderr, "aubade-record: unknown option %s\n%s", a, usage);
            return 1;
        }
        if (!NeedValue(i, argc, a))
            return 1;
        const char *v = argv[++i];
        if (!strcmp(a, "--until"))
            rec.until = atof(v);
        else if (!strcmp(a, "--key-at"))
            setenv("AUBADE_KEY_AT", v, 1);
        else if (!strcmp(a, "--wav"))
            rec.wav = v;
        else if (!strcmp(a, "--frames"))
            rec.framesDir = v;
        else if (!strcmp(a, "--every"))
            rec.every = atof(v);
        else if (!strcmp(a, "--contact-sheet"))
            rec.sheet = v;
        else if (!strcmp(a, "--video"))
            rec.video = v;
        else
            setenv("AUBADE_TRACE", v, 1);
    }
    if (rec.every <= 0) {
        fprintf(stderr, "aubade-record: --every must be above 0\n");
        return 1;
    }
    if (!rec.video.empty() && rec.wav.empty()) {
        fprintf(stderr, "aubade-record: --video needs --wav for its sound\n");
        return 1;
    }
    if (!rec.video.empty() && (!Video_available() || !Video_open(VIDEO_RATE))) {
        fprintf(stderr, "aubade-record: cannot run ffmpeg for %s\n", rec.video.c_str());
        return 1;
    }
    if (!rec.framesDir.empty())
        mkdir(rec.framesDir.c_str(), 0755);
    if (!rec.wav.empty() && !Wav_open(rec.wav, CLOCK_RATE)) {
        fprintf(stderr, "aubade-record: cannot write %s\n", rec.wav.c_str());
        return 1;
    }

    setenv("AUBADE_CLOCK", "virtual", 1);
    setenv("AUBADE_VIDEO", "none", 1);
    Host_init();
    atexit(Finish);  // also after a fatal exit of the show
    atexit(Host_shutdown);
    Clock_addListener(OnTime);
    Trace_setListener(OnEvent);
    Present_setCapture(OnFrame);
    Sound_setCapture(Wav_append);
    char name[] = "aubade";
    char *demoArgv[] = {name, nullptr};
    return Demo_run(1, demoArgv);
}
