// Video output through the ffmpeg program: frames go down a pipe as raw RGB
// while the show plays, into a private directory; at the end the picture is
// put together with the WAV file into the named file, and the directory goes.
#include "record.h"

#include <cstdio>
#include <cstdlib>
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

// Runs a program with these arguments, no shell in between; stdin from fd,
// stdout to /dev/null (ffmpeg talks on stderr).
static pid_t Spawn(const std::vector<std::string> &args, int stdinFd)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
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
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Video_available()
{
    pid_t pid = Spawn({"ffmpeg", "-loglevel", "quiet", "-version"}, -1);
    return pid > 0 && Wait(pid);
}

bool Video_open(int framesPerSecond)
{
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/aubade-record-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return false;
    video.dir = tmpl;
    video.picture = video.dir + "/picture.mkv";
    // Close-on-exec, so the encoder holds no copy of the writing end and sees
    // the end of the frames when we close ours.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    signal(SIGPIPE, SIG_IGN);
    video.encoder = Spawn({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                           "640x480", "-r", std::to_string(framesPerSecond), "-i", "-", "-c:v", "libx264",
                           "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", video.picture},
                          fds[0]);
    close(fds[0]);
    video.pipe = fdopen(fds[1], "wb");
    return video.encoder > 0 && video.pipe;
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
    if (ok) {
        pid_t mux = Spawn({"ffmpeg", "-loglevel", "error", "-y", "-i", video.picture, "-i", wav, "-c:v", "copy",
                           "-c:a", "aac", "-b:a", "192k", "-shortest", path},
                          -1);
        ok = mux > 0 && Wait(mux);
    }
    unlink(video.picture.c_str());
    rmdir(video.dir.c_str());
    return ok;
}
