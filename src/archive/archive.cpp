// See archive.h.
#include "archive.h"
#include "scramble.h"
#include "sys/dosfile.h"
#include "sys/fatal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Shared by every routine below: Archive_load sets archiveSize, Archive_readDirectory fills
// archiveDirectory and archiveEntryCount, and each lookup scans those records in order. The
// fuzzers set these globals directly.
uint8_t *archiveData;
int32_t archiveSize;
ArchiveEntry *archiveDirectory;
// A byte, taken from data[0], so there are at most 255 entries.
uint8_t archiveEntryCount;

[[noreturn]] static void Fail(const char *message)
{
    printf("%s", message);
    Sys_quit(2);
}

uint8_t *Archive_load(const char *fileName)
{
    FILE *f = Dos_open(fileName, "rb");
    if (!f)
        Fail("Something is wrong. File not opened\n");
    // Anything over INT32_MAX is refused because archiveSize, the offsets and the lengths are all
    // int32_t. A failed ftell gives -1, which is caught by the same test.
    long size = Archive_fileLength(f);
    if (size < 0 || size > INT32_MAX) {
        fclose(f);
        Fail("Something is wrong. File not read\n");
    }
    // One byte more than the file, so that an empty file still gets a buffer.
    uint8_t *data = (uint8_t *)malloc(size_t(size) + 1);
    if (!data) {
        fclose(f);
        Fail("Something is wrong. Not enough memory for the data file\n");
    }
    size_t got = fread(data, 1, size_t(size), f);
    fclose(f);
    if (got != size_t(size)) {
        free(data);
        Fail("Something is wrong. File not read\n");
    }
    // The whole file, directory included, is unscrambled in place before any record is read. The
    // spare byte past the end is left untouched.
    Archive_unscramble(data, size_t(size));
    archiveSize = int32_t(size);
    return data;
}

static int32_t Get32(const uint8_t *p)
{
    // Little-endian: the bytes 01 00 00 00 give 1. The value is built unsigned and then cast, so
    // FF FF FF FF becomes -1, which ReadRecord's range test then refuses.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// One directory record at *pos, checked against the file; false with the
// reason in error when it does not fit.
static bool ReadRecord(const uint8_t *data, int32_t *pos, int index, ArchiveEntry *e, char *error, size_t errorSize)
{
    int32_t n = 0;
    // Scans for the terminating zero, stopping at the end of the file or after 16 characters. A
    // 15-character name stops at n = 15 on its zero, while n reaches 16 only when the first 16
    // bytes contain no zero.
    while (*pos + n < archiveSize && data[*pos + n] != 0 && n < 16)
        n++;
    if (n == 16) {
        snprintf(error, errorSize, "Something is wrong. Directory record %d: name longer than 15 characters", index + 1);
        return false;
    }
    // A record takes n name bytes, the zero and two 4-byte fields, n + 9 bytes in all. For a
    // five-character name at pos 1, that means 1 + 5 + 9 = 15, so a file under 15 bytes is
    // refused. A name cut off by the end of the file also fails here.
    if (*pos + n + 9 > archiveSize) {
        snprintf(error, errorSize, "Something is wrong. Directory record %d runs past the end of the data file", index + 1);
        return false;
    }
    memcpy(e->name, data + *pos, size_t(n));
    e->name[n] = 0;
    e->offset = Get32(data + *pos + n + 1);
    e->length = Get32(data + *pos + n + 5);
    *pos += n + 9;
    // The length is tested against archiveSize - offset, not offset + length, so the sum cannot
    // overflow: offset 100 with length INT32_MAX is refused. An empty entry whose offset equals
    // archiveSize passes.
    if (e->offset < 0 || e->length < 0 || e->offset > archiveSize || e->length > archiveSize - e->offset) {
        snprintf(error, errorSize, "Something is wrong. Entry \"%s\" lies outside the data file", e->name);
        return false;
    }
    return true;
}

bool Archive_readDirectory(const uint8_t *data, char *error, size_t errorSize)
{
    // The records are checked against the file as they are read, so that no
    // later lookup reads outside the archive. A directory read before goes,
    // whatever becomes of this one: it describes other data.
    free(archiveDirectory);
    archiveDirectory = nullptr;
    archiveEntryCount = 0;
    // data[0] is read only when the file has at least one byte.
    if (archiveSize < 1) {
        snprintf(error, errorSize, "Something is wrong. The data file is empty");
        return false;
    }
    archiveEntryCount = data[0];
    // A count of zero leaves archiveDirectory null and so takes the failure branch below with the
    // allocation message.
    archiveDirectory = archiveEntryCount ? (ArchiveEntry *)calloc(archiveEntryCount, sizeof(ArchiveEntry)) : nullptr;
    if (!archiveDirectory) {
        archiveEntryCount = 0;
        snprintf(error, errorSize, "Couldn't allocate mem for data-list....");
        return false;
    }
    int32_t pos = 1;
    for (int i = 0; i < archiveEntryCount; i++) {
        // One bad record discards everything read so far, so a later lookup never sees a partial
        // directory.
        if (!ReadRecord(data, &pos, i, &archiveDirectory[i], error, errorSize)) {
            free(archiveDirectory);
            archiveDirectory = nullptr;
            archiveEntryCount = 0;
            return false;
        }
    }
    return true;
}

void Archive_buildDirectory(const uint8_t *data)
{
    char error[128];
    if (!Archive_readDirectory(data, error, sizeof error)) {
        printf("%s\n", error);
        Sys_quit(2);
    }
}

[[noreturn]] static void ExtractFailed(const char *outputPath, int error)
{
    std::string host = Dos_hostPath(outputPath);
    Sys_writeFailed(host.empty() ? outputPath : host.c_str(), error);
}

void Archive_extract(const char *name, const char *outputPath, const uint8_t *data)
{
    // Every entry with a matching name is written, and each one reopens outputPath with "wb", so
    // the last duplicate is what stays on disk. When no name matches, nothing is written and no
    // error is raised.
    for (int i = 0; i < archiveEntryCount; i++) {
        const ArchiveEntry *e = &archiveDirectory[i];
        if (strcmp(e->name, name) != 0)
            continue;
        // A file cut short by a full disk would be read as a broken one:
        // every step of the write is checked, and a failed file is removed.
        FILE *f = Dos_open(outputPath, "wb");
        if (!f)
            ExtractFailed(outputPath, errno);
        bool written = fwrite(data + e->offset, 1, size_t(e->length), f) == size_t(e->length) && fflush(f) == 0;
        // errno is saved right after the write and the flush, before fclose can change it. A
        // failing close replaces the error only when the write itself succeeded, so the first
        // cause is the one reported.
        int error = errno;
        if (fclose(f) != 0 && written) {
            written = false;
            error = errno;
        }
        if (!written) {
            Dos_remove(outputPath);
            ExtractFailed(outputPath, error);
        }
    }
}

bool Archive_loadWords(const char *name, const uint8_t *data, std::vector<uint16_t> *words)
{
    bool found = false;
    for (int i = 0; i < archiveEntryCount; i++) {
        const ArchiveEntry *e = &archiveDirectory[i];
        if (strcmp(e->name, name) != 0)
            continue;
        const uint8_t *p = data + e->offset;
        // An odd length drops the last byte: 5 bytes give 2 words, and the bytes 12 34 give
        // 0x1234. Each matching entry overwrites the vector, so the last one wins.
        words->resize(size_t(e->length / 2));
        for (size_t k = 0; k < words->size(); k++)
            (*words)[k] = uint16_t(p[2 * k] << 8 | p[2 * k + 1]);
        found = true;
    }
    return found;
}

long Archive_fileLength(FILE *file)
{
    // The position is restored, so a file measured straight after opening is still at its start
    // for the fread in Archive_load.
    long saved = ftell(file);
    fseek(file, 0, SEEK_END);
    long length = ftell(file);
    fseek(file, saved, SEEK_SET);
    return length;
}

const ArchiveEntry *Archive_find(const char *name)
{
    // Stops at the first match, unlike Archive_loadWords, which ends on the last.
    for (int i = 0; i < archiveEntryCount; i++)
        if (strcmp(archiveDirectory[i].name, name) == 0)
            return &archiveDirectory[i];
    return nullptr;
}
