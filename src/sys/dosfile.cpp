// See dosfile.h.
#include "dosfile.h"
#include "fatal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Maps "C:\name" paths into one temporary directory per run and records each drive file opened for
// writing, so exit or a signal can remove it. Dos_hostPath makes the directory on first need and
// lower-cases the name; the cleanup functions unlink the recorded files, then the directory.
constexpr int MAX_TEMP_FILES = 64;
constexpr int MAX_PATH_LENGTH = 512;

// Fixed arrays, so that a signal handler can remove the files without allocating.
static char tempDir[MAX_PATH_LENGTH];
static char tempFiles[MAX_TEMP_FILES][MAX_PATH_LENGTH];
static int tempFileCount;

static bool IsDrivePath(const char *path)
{
    // The checks run left to right, so an empty path stops before reading past its terminator;
    // "C:name" or "C:/name" pass through as host paths.
    return isalpha((unsigned char)path[0]) && path[1] == ':' && path[2] == '\\';
}

// Made at the first use; a directory that cannot be made ends the program
// with what is wrong with which directory, since nothing can be played without it.
static void MakeTempDir()
{
    if (tempDir[0])
        return;
    const char *base = getenv("TMPDIR");
    if (!base || !*base)
        base = "/tmp";
    int error = ENAMETOOLONG;
    // A result not below the buffer size means the template was cut, so mkdtemp is never tried and
    // the error stays ENAMETOOLONG.
    if (snprintf(tempDir, sizeof tempDir, "%s/aubade-XXXXXX", base) < (int)sizeof tempDir) {
        if (mkdtemp(tempDir)) {
            atexit(Dos_cleanup);
            return;
        }
        error = errno;
    }
    tempDir[0] = 0;
    printf("Could not make a temporary directory in %s: %s\n", base, strerror(error));
    Sys_quit(2);
}

std::string Dos_hostPath(const char *path)
{
    if (!IsDrivePath(path))
        return path;
    const char *name = path + 3;
    if (!*name || strchr(name, '\\') || strchr(name, '/') || !strcmp(name, ".") ||
        !strcmp(name, "..")) {
        errno = EINVAL;
        return "";
    }
    MakeTempDir();
    std::string host = std::string(tempDir) + "/";
    // For example "C:\START.3DS" becomes "start.3ds" inside the directory.
    for (const char *c = name; *c; c++)
        host += (char)tolower((unsigned char)*c);
    return host;
}

FILE *Dos_open(const char *path, const char *mode)
{
    std::string host = Dos_hostPath(path);
    if (host.empty())
        return nullptr;
    FILE *f = fopen(host.c_str(), mode);
    if (f && IsDrivePath(path) && strchr(mode, 'w')) {
        bool known = false;
        for (int i = 0; i < tempFileCount; i++)
            known |= host == tempFiles[i];
        // A path already recorded takes no second slot; past 64 files, or at 512 characters or
        // more, the file is not recorded.
        if (!known && tempFileCount < MAX_TEMP_FILES && host.size() < MAX_PATH_LENGTH)
            strcpy(tempFiles[tempFileCount++], host.c_str());
    }
    return f;
}

int Dos_remove(const char *path)
{
    std::string host = Dos_hostPath(path);
    return host.empty() ? -1 : remove(host.c_str());
}

void Dos_cleanupFromSignal()
{
    if (!tempDir[0])
        return;
    for (int i = 0; i < tempFileCount; i++)
        unlink(tempFiles[i]);
    rmdir(tempDir);
}

void Dos_cleanup()
{
    Dos_cleanupFromSignal();
    // Forgetting the directory makes the next drive path create a fresh one.
    tempDir[0] = 0;
    tempFileCount = 0;
}
