// See chatter.h. SDL and ALSA let us take their messages through a function.
// Others (libwayland, libpulse) write straight to file descriptor 2, so around
// the library calls that may talk (device and window set-up, on the main
// thread) stderr points into an anonymous memory file instead of the terminal;
// the program prints nothing of its own meanwhile.
#include "chatter.h"
#include "trace.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

static struct {
    int depth;        // nested hush calls
    int savedStderr;  // the terminal's stderr while hushed
    int sink;         // the memory file that stands in for it
} chatter = {0, -1, -1};

static void TraceLines(const char *source, char *text)
{
    for (char *line = strtok(text, "\n"); line; line = strtok(nullptr, "\n"))
        Trace_event("%s: %s", source, line);
}

static void SDLCALL OnSdlLog(void *, int category, SDL_LogPriority priority, const char *message)
{
    Trace_event("SDL: %s", message);
}

static void OnAlsaError(const char *file, int line, const char *function, int err, const char *format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Trace_event("ALSA: %s: %s", function, message);
}

void Chatter_init()
{
    SDL_LogSetOutputFunction(OnSdlLog, nullptr);
    // SDL loads ALSA itself when it needs it; loading it first lets us put our
    // handler in before SDL's first call. The library stays for the process.
    typedef int (*SetHandler)(void (*)(const char *, int, const char *, int, const char *, ...));
    void *alsa = dlopen("libasound.so.2", RTLD_LAZY);
    SetHandler set = alsa ? (SetHandler)dlsym(alsa, "snd_lib_error_set_handler") : nullptr;
    if (set)
        set(OnAlsaError);
}

void Chatter_hush()
{
    if (chatter.depth++ > 0)
        return;
    fflush(stderr);
    chatter.sink = memfd_create("aubade-chatter", MFD_CLOEXEC);
    chatter.savedStderr = chatter.sink >= 0 ? dup(STDERR_FILENO) : -1;
    if (chatter.savedStderr >= 0)
        dup2(chatter.sink, STDERR_FILENO);
}

void Chatter_release()
{
    if (chatter.depth == 0 || --chatter.depth > 0)
        return;
    fflush(stderr);
    if (chatter.savedStderr >= 0) {
        dup2(chatter.savedStderr, STDERR_FILENO);
        close(chatter.savedStderr);
        char text[4096];
        ssize_t n = pread(chatter.sink, text, sizeof text - 1, 0);
        if (n > 0) {
            text[n] = 0;
            TraceLines("library", text);
        }
    }
    if (chatter.sink >= 0)
        close(chatter.sink);
    chatter.sink = chatter.savedStderr = -1;
}
