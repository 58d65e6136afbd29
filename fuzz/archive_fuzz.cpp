// The data archive from arbitrary file bytes: load and unscramble, read the
// directory, then look up, extract and read as words every entry it names.
// A directory that does not fit the file is refused; one that does lets
// every later lookup stay inside the archive.
#include "archive/archive.h"
#include "archive/scramble.h"
#include "sys/dosfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

static const char archivePath[] = "C:\\FUZZ.IMC";
static const char extractPath[] = "C:\\FUZZ.OUT";

static void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

static void WriteFile(const char *path, const uint8_t *data, size_t size)
{
    FILE *f = Dos_open(path, "wb");
    Check(f && fwrite(data, 1, size, f) == size);
    fclose(f);
}

static std::vector<uint8_t> ReadFile(const char *path)
{
    FILE *f = Dos_open(path, "rb");
    Check(f != nullptr);
    std::vector<uint8_t> bytes(size_t(Archive_fileLength(f)));
    Check(fread(bytes.data(), 1, bytes.size(), f) == bytes.size());
    fclose(f);
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WriteFile(archivePath, data, size);
    uint8_t *archive = Archive_load(archivePath);
    Check(archiveSize == int32_t(size));

    // The scramble is a bijection: scrambling the loaded bytes gives the file.
    uint8_t *again = (uint8_t *)malloc(size + 1);
    memcpy(again, archive, size);
    Archive_scramble(again, size);
    Check(memcmp(again, data, size) == 0);
    free(again);

    char error[128];
    if (Archive_readDirectory(archive, error, sizeof error)) {
        for (int i = 0; i < archiveEntryCount; i++) {
            const char *name = archiveDirectory[i].name;
            const ArchiveEntry *first = Archive_find(name);
            Check(first && first <= &archiveDirectory[i] && strcmp(first->name, name) == 0);
            // Words and extraction both take the last entry of the name.
            const ArchiveEntry *last = &archiveDirectory[i];
            for (int k = i + 1; k < archiveEntryCount; k++)
                if (strcmp(archiveDirectory[k].name, name) == 0)
                    last = &archiveDirectory[k];
            std::vector<uint16_t> words;
            Check(Archive_loadWords(name, archive, &words));
            Check(words.size() == size_t(last->length / 2));
            Dos_remove(extractPath);
            Archive_extract(name, extractPath, archive);
            std::vector<uint8_t> out = ReadFile(extractPath);
            Check(out.size() == size_t(last->length) &&
                  std::equal(out.begin(), out.end(), archive + last->offset));
        }
        free(archiveDirectory);
        archiveDirectory = nullptr;
        archiveEntryCount = 0;
    } else {
        Check(archiveDirectory == nullptr && archiveEntryCount == 0 && error[0] != 0);
    }
    free(archive);
    return 0;
}
