// See trace.h.
#include "trace.h"
#include "clock.h"

#include <cstdarg>
#include <cstdio>

// Stays null until Trace_open succeeds and again after Trace_close. Trace_event formats nothing
// while both this and the listener are unset.
static FILE *traceFile;
static void (*traceListener)(const char *event);
static void (*traceProbe)(const char *what, double value);

void Trace_setListener(void (*listener)(const char *event))
{
    traceListener = listener;
}

void Trace_open(const char *path)
{
    if (!path || !*path)
        return;
    traceFile = fopen(path, "w");
    if (!traceFile) {
        fprintf(stderr, "Cannot write the trace file %s\n", path);
        return;
    }
    // Line buffering writes each event to the file as soon as its newline is written, so a reader
    // sees whole lines while the program runs.
    setvbuf(traceFile, nullptr, _IOLBF, 0);
}

bool Trace_isOpen()
{
    return traceFile != nullptr;
}

bool Trace_close()
{
    if (!traceFile)
        return true;
    // The error flag is read before fclose, because a closed stream cannot be asked. fclose comes
    // first in the next test, so it runs even when a write has already failed.
    bool written = !ferror(traceFile);
    written = fclose(traceFile) == 0 && written;
    traceFile = nullptr;
    return written;
}

void Trace_event(const char *format, ...)
{
    if (!traceFile && !traceListener)
        return;
    char event[256];
    va_list args;
    va_start(args, format);
    // Text longer than 255 characters is cut to fit, and the file and the listener both receive
    // the cut text.
    vsnprintf(event, sizeof event, format, args);
    va_end(args);
    if (traceFile)
        fprintf(traceFile, "%.4f %s\n", Clock_seconds(), event);
    if (traceListener)
        traceListener(event);
}

void Trace_setProbe(void (*probe)(const char *what, double value))
{
    traceProbe = probe;
}

void Trace_probe(const char *what, double value)
{
    if (traceProbe)
        traceProbe(what, value);
}
