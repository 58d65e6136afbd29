// See fatal.h.
#include "fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void Demo_fatal(const char *message)
{
    printf("\n\nFATAL! : %s\n", message);
    Sys_quit(1);
}

void Sys_writeFailed(const char *path, int error)
{
    printf("Could not write %s: %s\n", path, strerror(error));
    Sys_quit(2);
}

int Sys_finishOutput(int status)
{
    // As the standard tools do: output that never arrived is a failure, even
    // when everything else went well.
    int error;
    if (fflush(stdout) != 0)
        error = errno;
    else if (!ferror(stdout))
        return status;
    else  // the failure came earlier; an empty write asks the descriptor why
        error = write(STDOUT_FILENO, "", 0) < 0 ? errno : EIO;
    fprintf(stderr, "%s: write error on standard output: %s\n", program_invocation_short_name, strerror(error));
    return status ? status : 1;
}

void Sys_quit(int status)
{
    exit(Sys_finishOutput(status));
}
