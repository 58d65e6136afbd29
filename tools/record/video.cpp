// Video output through the ffmpeg program: frames go down a pipe as raw RGB
// while the show plays, into a private directory; at the end the picture is
// put together with the WAV file into the named file, and the directory goes.
#include "record.h"
#include "sys/clock.h"
#include "sys/signals.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static struct {
    pid_t encoder;
    FILE *pipe;
    std::string dir;  // private, made with mkdtemp
    std::string picture;
} video;

// Fixed storage, so that the signal handler can stop ffmpeg and remove the
// private directory without allocating.
static struct {
    std::atomic<pid_t> running;  // the ffmpeg at work now, 0 for none
    std::atomic<bool> muxing;    // it is writing the named file
    char dir[PATH_MAX], picture[PATH_MAX], sound[PATH_MAX], output[PATH_MAX];
} scratch;

bool Video_parseSize(const char *text, VideoFormat *format)
{
    int width = 0, height = 0, end = 0;
    if (sscanf(text, "%5dx%5d%n", &width, &height, &end) != 2 || text[end] != 0)
        return false;
    // H.264 in 4:2:0 wants even sizes; the bounds keep the frames sane.
    if (width < 16 || height < 16 || width > 7680 || height > 4320 || width % 2 || height % 2)
        return false;
    format->width = width;
    format->height = height;
    return true;
}

bool Video_parseFps(const char *text, VideoFormat *format)
{
    if (strcmp(text, "60") != 0 && strcmp(text, "70") != 0)
        return false;
    format->fps = atoi(text);
    return true;
}

int64_t Video_framesBefore(int64_t clockFrames, int fps)
{
    // k / fps < t / CLOCK_RATE for k = 0 .. ceil(t * fps / CLOCK_RATE) - 1.
    return (clockFrames * fps + CLOCK_RATE - 1) / CLOCK_RATE;
}

// Ctrl+C, SIGTERM or SIGHUP ends the recorder: ffmpeg is ended first, so that
// it writes nothing more, and then its files go, a half-written video too.
// A video that cannot be begun is given up the same way.
static void CleanupFromSignal()
{
    pid_t pid = scratch.running.load();
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (scratch.muxing.load())
        unlink(scratch.output);
    unlink(scratch.picture);
    unlink(scratch.sound);
    rmdir(scratch.dir);
}

// Runs a program with these arguments, no shell in between; stdin from fd,
// stdout to /dev/null (ffmpeg talks on stderr). It gets a process group of
// its own, so that Ctrl+C at the terminal reaches only the recorder, which
// takes the first one as the show's keystroke.
// Signals wait while it starts, so that the handler always knows it.
static pid_t Spawn(const std::vector<std::string> &args, int stdinFd)
{
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    pid_t pid = fork();
    if (pid != 0) {
        scratch.running = pid > 0 ? pid : 0;
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return pid;
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, SIG_DFL);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    setpgid(0, 0);
    if (stdinFd >= 0)
        dup2(stdinFd, STDIN_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

static bool Wait(pid_t pid)
{
    int status = 0;
    bool ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    scratch.running = 0;
    return ok;
}

bool Video_available()
{
    pid_t pid = Spawn({"ffmpeg", "-loglevel", "quiet", "-version"}, -1);
    return pid > 0 && Wait(pid);
}

bool Video_open(const VideoFormat &format)
{
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/aubade-record-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return false;
    video.dir = tmpl;
    video.picture = Video_scratchPath("picture.mkv");
    if (video.dir.size() + sizeof "/picture.mkv" > sizeof scratch.dir) {
        rmdir(video.dir.c_str());
        return false;
    }
    strcpy(scratch.dir, video.dir.c_str());
    strcpy(scratch.picture, video.picture.c_str());
    strcpy(scratch.sound, Video_scratchPath("sound.wav").c_str());
    Sys_setSignalCleanup(CleanupFromSignal);
    // Close-on-exec, so the encoder holds no copy of the writing end and sees
    // the end of the frames when we close ours.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        CleanupFromSignal();
        return false;
    }
    signal(SIGPIPE, SIG_IGN);
    std::string size = std::to_string(format.width) + "x" + std::to_string(format.height);
    video.encoder = Spawn({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
                           "-r", std::to_string(format.fps), "-i", "-", "-c:v", "libx264", "-preset", "superfast",
                           "-crf", "25", "-pix_fmt", "yuv420p", "-aspect", "4:3", video.picture},
                          fds[0]);
    close(fds[0]);
    video.pipe = fdopen(fds[1], "wb");
    if (video.encoder > 0 && video.pipe)
        return true;
    // Nothing is recorded: the encoder, if it started, and the directory go.
    if (video.pipe)
        fclose(video.pipe);
    else
        close(fds[1]);
    video.pipe = nullptr;
    CleanupFromSignal();
    return false;
}

std::string Video_scratchPath(const char *name)
{
    return video.dir + "/" + name;
}

void Video_append(const RgbImage &frame)
{
    if (video.pipe)
        fwrite(frame.rgb.data(), 1, frame.rgb.size(), video.pipe);
}

bool Video_close(const std::string &wav, const std::string &path)
{
    if (!video.pipe)
        return true;
    fclose(video.pipe);
    video.pipe = nullptr;
    bool ok = Wait(video.encoder);
    if (ok && path.size() < sizeof scratch.output) {
        strcpy(scratch.output, path.c_str());
        scratch.muxing = true;
        pid_t mux = Spawn({"ffmpeg", "-loglevel", "error", "-y", "-i", video.picture, "-i", wav, "-c:v", "copy",
                           "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-shortest", path},
                          -1);
        ok = mux > 0 && Wait(mux);
        scratch.muxing = false;
    } else {
        ok = false;
    }
    unlink(video.picture.c_str());
    unlink(Video_scratchPath("sound.wav").c_str());
    rmdir(video.dir.c_str());
    Sys_setSignalCleanup(nullptr);
    return ok;
}
