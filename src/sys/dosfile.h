// Files by their DOS names. "C:\name" names a file in one private directory
// made for this run (mkdtemp, mode 0700), with the name lower-cased, since
// DOS ignores case; other names are used as they are, relative to the current
// directory. The directory is made at the first drive path; when it cannot
// be, the program ends there (status 2), naming the directory and the reason.
// The directory and everything in it go away on every exit.
#pragma once
#include <cstdio>
#include <string>

FILE *Dos_open(const char *path, const char *mode);  // as fopen
int Dos_remove(const char *path);                    // as remove
std::string Dos_hostPath(const char *path);          // "" for a drive path that is not a plain name
void Dos_cleanup();                                  // removes the private directory now
void Dos_cleanupFromSignal();                        // the same, async-signal-safe
