// imc: packs, lists and extracts the demo's data archive.
//
//   imc pack OUT.imc DIR|FILE...   entry name = file name; a directory adds its files by name
//   imc list ARCHIVE               one line per directory record: name, offset, length
//   imc extract ARCHIVE NAME OUT   writes the entry's bytes (the last of that name) to OUT
#include "archive/archive.h"
#include "archive/scramble.h"
#include "sys/fatal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each entry is read from path but stored in the directory under name, which is the file name
// alone; Pack rejects names that are empty or longer than 15 characters.
struct PackFile {
    std::string path;
    std::string name;
};

static int Usage()
{
    fprintf(stderr,
            "usage: imc pack OUT.imc DIR|FILE...\n"
            "       imc list ARCHIVE\n"
            "       imc extract ARCHIVE NAME OUTFILE\n");
    return 1;
}

// Appends the file in 64 KiB chunks; false if the file cannot be opened or a read fails, and bytes
// is cleared only once the open has succeeded.
static bool ReadFile(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// A directory adds only its regular files, skipping names that begin with '.' and not descending
// into subdirectories, sorted so the entry order does not depend on readdir. Any other path, even
// one stat cannot see, is added with the text after its last slash as name, and then fails in
// ReadFile.
static void AddPath(const char *path, std::vector<PackFile> *files)
{
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (DIR *d = opendir(path)) {
            while (dirent *e = readdir(d)) {
                std::string full = std::string(path) + "/" + e->d_name;
                struct stat fs;
                if (e->d_name[0] != '.' && stat(full.c_str(), &fs) == 0 && S_ISREG(fs.st_mode))
                    names.push_back(e->d_name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string &n : names)
            files->push_back({std::string(path) + "/" + n, n});
        return;
    }
    const char *slash = strrchr(path, '/');
    files->push_back({path, slash ? slash + 1 : path});
}

static int Pack(const char *out, int count, char **paths)
{
    std::vector<PackFile> files;
    for (int i = 0; i < count; i++)
        AddPath(paths[i], &files);
    // The directory's count is a single byte.
    if (files.empty() || files.size() > 255) {
        fprintf(stderr, "imc: an archive holds 1 to 255 entries, not %zu\n", files.size());
        return 1;
    }
    std::vector<std::vector<uint8_t>> contents(files.size());
    // The directory is one count byte, then for each entry its name with the NUL and two
    // little-endian 32-bit words, offset and length: name + 9 bytes. For "A.PCX" and "B" that is 1
    // + 14 + 10 = 25, so the first entry's data starts at offset 25.
    size_t directorySize = 1;
    for (size_t i = 0; i < files.size(); i++) {
        if (files[i].name.empty() || files[i].name.size() > 15) {
            fprintf(stderr, "imc: entry name \"%s\" is not 1 to 15 characters long\n", files[i].name.c_str());
            return 1;
        }
        if (!ReadFile(files[i].path, &contents[i])) {
            fprintf(stderr, "imc: cannot read %s\n", files[i].path.c_str());
            return 1;
        }
        directorySize += files[i].name.size() + 9;
    }

    std::vector<uint8_t> archive(directorySize);
    archive[0] = uint8_t(files.size());
    size_t pos = 1;
    for (size_t i = 0; i < files.size(); i++) {
        // Checked before each append, so every offset and length fits in a signed 32-bit value.
        if (archive.size() + contents[i].size() > INT32_MAX) {
            fprintf(stderr, "imc: the archive would pass 2 GB\n");
            return 1;
        }
        // Data follows the directory in entry order, so an entry's offset is the archive's size
        // just before its bytes are appended.
        uint32_t offset = uint32_t(archive.size()), length = uint32_t(contents[i].size());
        // The copy includes the terminating NUL.
        memcpy(&archive[pos], files[i].name.c_str(), files[i].name.size() + 1);
        pos += files[i].name.size() + 1;
        for (int b = 0; b < 4; b++) {
            archive[pos + b] = uint8_t(offset >> (8 * b));
            archive[pos + 4 + b] = uint8_t(length >> (8 * b));
        }
        pos += 8;
        archive.insert(archive.end(), contents[i].begin(), contents[i].end());
    }
    // Runs over the finished bytes, directory included, so the layout must be complete before this
    // call.
    Archive_scramble(archive.data(), archive.size());

    // Written beside the target and renamed, so a failed run leaves no half archive.
    std::string temp = std::string(out) + ".XXXXXX";
    // mkstemp rewrites the XXXXXX of temp in place and creates the file with mode 0600, which
    // fchmod widens.
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        fprintf(stderr, "imc: cannot write %s\n", out);
        return 1;
    }
    fchmod(fd, 0644);
    bool ok = write(fd, archive.data(), archive.size()) == ssize_t(archive.size());
    // close is always called, even after a short write, and its failure also fails the run.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), out) != 0) {
        unlink(temp.c_str());
        fprintf(stderr, "imc: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 4 && !strcmp(argv[1], "pack"))
        return Pack(argv[2], argc - 3, argv + 3);
    // list and extract load into the shared archiveData; Archive_buildDirectory must run before
    // the directory globals or Archive_find are used.
    if (argc == 3 && !strcmp(argv[1], "list")) {
        archiveData = Archive_load(argv[2]);
        Archive_buildDirectory(archiveData);
        for (int i = 0; i < archiveEntryCount; i++)
            printf("%s\t%d\t%d\n", archiveDirectory[i].name, archiveDirectory[i].offset, archiveDirectory[i].length);
        return Sys_finishOutput(0);
    }
    if (argc == 5 && !strcmp(argv[1], "extract")) {
        archiveData = Archive_load(argv[2]);
        Archive_buildDirectory(archiveData);
        // A name that is not there gets a message and status 1 before anything is written.
        if (!Archive_find(argv[3])) {
            fprintf(stderr, "imc: no entry \"%s\" in %s\n", argv[3], argv[2]);
            return 1;
        }
        Archive_extract(argv[3], argv[4], archiveData);
        return 0;
    }
    return Usage();
}
