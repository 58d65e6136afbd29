// The data archive: one file read whole at start-up, unscrambled, with a
// directory of named entries. Layout: a count byte N, then N records of
// (name, zero byte, 32-bit offset, 32-bit length), little-endian, then data.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

struct ArchiveEntry {
    char name[16];   // zero-terminated, at most 15 characters
    int32_t offset;  // bytes from the start of the archive
    int32_t length;  // bytes
};

extern uint8_t *archiveData;            // the whole archive, unscrambled; freed by the entry at the end
extern int32_t archiveSize;             // its length in bytes
extern ArchiveEntry *archiveDirectory;  // archiveEntryCount records
extern uint8_t archiveEntryCount;

uint8_t *Archive_load(const char *fileName);  // sets archiveSize; ends the program (status 2) on failure
// Reads the directory of the archive (archiveSize bytes) into archiveDirectory,
// checking every record against the file; on failure the directory is left
// empty and the one-line reason is in error.
bool Archive_readDirectory(const uint8_t *data, char *error, size_t errorSize);
void Archive_buildDirectory(const uint8_t *data);  // as above; ends the program (status 2) on failure
// Writes the entry's bytes to the file; a write that fails ends the program
// ("Could not write ...", status 2) and leaves no file behind.
void Archive_extract(const char *name, const char *outputPath, const uint8_t *data);
// Big-endian 16-bit words of the last entry of that name; false when there is none.
bool Archive_loadWords(const char *name, const uint8_t *data, std::vector<uint16_t> *words);
long Archive_fileLength(FILE *file);
// The first entry of that name, as the picture decoders look it up; nullptr when there is none.
const ArchiveEntry *Archive_find(const char *name);
