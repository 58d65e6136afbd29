// The program's fatal exits: the ground floor every subsystem may call, so
// that a failure anywhere ends the program the same way.
#pragma once

[[noreturn]] void Demo_fatal(const char *message);  // "FATAL! : message", status 1
