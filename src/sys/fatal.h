// The program's ways out: the ground floor every subsystem may call, so that
// a failure anywhere ends the program the same way, on either clock: through
// exit(), whose handlers close the sound kit, the window, the terminal and
// the temporary directory.
#pragma once

[[noreturn]] void Demo_fatal(const char *message);  // "FATAL! : message", status 1
// "Could not write PATH: reason" for the error number, status 2.
[[noreturn]] void Sys_writeFailed(const char *path, int error);
// Ends the program with this status once standard output is checked.
[[noreturn]] void Sys_quit(int status);
// Flushes standard output. When some of it could not be written, says so on
// standard error and turns a status of 0 into 1; otherwise the status as given.
int Sys_finishOutput(int status);
