// The host trace: one line per host event, stamped with the clock time in
// seconds. Enabled by AUBADE_TRACE=FILE; integration tests read it.
#pragma once

void Trace_open(const char *path);  // nullptr or "" leaves tracing off
bool Trace_isOpen();
bool Trace_close();                 // false when some of the trace could not be written
void Trace_event(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Called with every event's text (without the time), traced to a file or not:
// lets a tool follow the show's course.
void Trace_setListener(void (*listener)(const char *event));
// Test hook: the course of every timed phase as the parts drive it, each
// fade's begin with its step count, each step and each frame's animation
// time. Never written to the trace file, so recordings stay as they were.
void Trace_setProbe(void (*probe)(const char *what, double value));
void Trace_probe(const char *what, double value);
