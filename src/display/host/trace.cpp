// See trace.h.
#include "trace.h"
#include "clock.h"

#include <cstdarg>
#include <cstdio>

// Writes lines of the clock's seconds and a formatted event to the file Trace_open opened; with no
// file open, Trace_event does nothing, and Trace_close returns to that state.
static FILE *traceFile;

void Trace_open(const char *path)
{
    if (!path || !*path)
        return;
    traceFile = fopen(path, "w");
    if (!traceFile) {
        fprintf(stderr, "Cannot write the trace file %s\n", path);
        return;
    }
    // Line-buffered, so each finished event line reaches the file at once.
    setvbuf(traceFile, nullptr, _IOLBF, 0);
}

void Trace_close()
{
    if (traceFile)
        fclose(traceFile);
    traceFile = nullptr;
}

void Trace_event(const char *format, ...)
{
    if (!traceFile)
        return;
    fprintf(traceFile, "%.4f ", Clock_seconds());
    va_list args;
    va_start(args, format);
    vfprintf(traceFile, format, args);
    va_end(args);
    fputc('\n', traceFile);
}
