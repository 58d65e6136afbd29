// Signals and the terminal. Ctrl+C once is a keystroke; Ctrl+C again,
// SIGTERM or SIGHUP end the program at once with status 128 + the signal,
// after the terminal is given back and the temporary directory removed.
#pragma once

void Sys_init();        // the three standard descriptors held open, the handlers installed
int Sys_interrupts();   // Ctrl+C presses so far
// One more thing for the handler to undo before the program ends, beside the
// temporary directory (a tool's own scratch files); async-signal-safe.
void Sys_setSignalCleanup(void (*cleanup)());  // nullptr for none

// While a full-screen program holds the terminal: its modes as they were,
// put back on any end of the program, and the bytes that undo what it drew
// (alternate screen, hidden cursor), written then too. Release forgets both.
void Sys_holdTerminal(int fd);
void Sys_setTerminalReset(const char *bytes);  // nullptr for none
void Sys_releaseTerminal();
