// The host trace: one line per host event, stamped with the clock time in
// seconds. Enabled by AUBADE_TRACE=FILE; integration tests read it.
#pragma once

void Trace_open(const char *path);  // nullptr or "" leaves tracing off
void Trace_close();
void Trace_event(const char *format, ...) __attribute__((format(printf, 1, 2)));
