/*
 * Writes a byte vector to a file, printing a message on stderr and returning false if opening,
 * writing or closing fails.
 */
#include "content.h"

#include <cstdio>

bool Content_writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "aubade-content: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Close is attempted even after a short write, and both results must succeed.
    ok = fclose(f) == 0 && ok;
    if (!ok)
        fprintf(stderr, "aubade-content: cannot write %s\n", path.c_str());
    return ok;
}
