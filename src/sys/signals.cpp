// See signals.h.
#include "signals.h"
#include "dosfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Fixed storage, so that a signal handler can use it without allocating.
static struct {
    std::atomic<int> interrupts;
    std::atomic<bool> held;
    int fd;
    struct termios modes;
    char reset[64];
    std::atomic<int> resetLength;
    std::atomic<void (*)()> cleanup;
} term;

// Async-signal-safe: only tcsetattr and write.
static void RestoreTerminal()
{
    int n = term.resetLength.load();
    if (n > 0)
        (void)!write(STDOUT_FILENO, term.reset, size_t(n));
    if (term.held.load())
        tcsetattr(term.fd, TCSANOW, &term.modes);
}

static void OnSignal(int sig)
{
    if (sig == SIGINT && term.interrupts.fetch_add(1) == 0)
        return;  // the first Ctrl+C is a keystroke; the host sees the count
    RestoreTerminal();
    Dos_cleanupFromSignal();
    if (void (*cleanup)() = term.cleanup.load())
        cleanup();
    static const char newline[] = "\n";
    (void)!write(STDOUT_FILENO, newline, sizeof newline - 1);
    _exit(128 + sig);
}

// A closed descriptor is held by /dev/null, so that no file opened later
// takes its number; standard output's stand-in refuses writes, so that lost
// output is noticed at the end instead of going nowhere.
static void HoldOpen(int fd, int flags)
{
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return;
    int f = open("/dev/null", flags);
    if (f >= 0 && f != fd) {
        dup2(f, fd);
        close(f);
    }
}

void Sys_init()
{
    HoldOpen(STDIN_FILENO, O_RDONLY);
    HoldOpen(STDOUT_FILENO, O_RDONLY);
    HoldOpen(STDERR_FILENO, O_WRONLY);
    term.interrupts = 0;
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    static bool registered;
    if (!registered)
        atexit(RestoreTerminal);
    registered = true;
}

void Sys_setSignalCleanup(void (*cleanup)())
{
    term.cleanup = cleanup;
}

int Sys_interrupts()
{
    return term.interrupts.load();
}

void Sys_holdTerminal(int fd)
{
    if (tcgetattr(fd, &term.modes) != 0)
        return;
    term.fd = fd;
    term.held = true;
}

void Sys_setTerminalReset(const char *bytes)
{
    term.resetLength = 0;
    size_t n = bytes ? strlen(bytes) : 0;
    if (n > sizeof term.reset)
        n = sizeof term.reset;
    memcpy(term.reset, bytes ? bytes : "", n);
    term.resetLength = int(n);
}

void Sys_releaseTerminal()
{
    term.held = false;
    term.resetLength = 0;
}
