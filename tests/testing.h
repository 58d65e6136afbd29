// Shared test helpers: a freshly booted virtual PC on the virtual clock, a
// child process whose output and exit status are captured, and scratch
// directories that are removed afterwards.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct ChildResult {
    int status;       // exit status, or -signal when killed
    std::string out;  // everything written to stdout
    std::string err;  // everything written to stderr
};

void Test_boot();  // virtual clock, no window, default card, display state cleared
ChildResult Test_runChild(const std::function<void()> &body);  // body's exit status, or 0 if it returns
ChildResult Test_runCommand(const std::vector<std::string> &argv, const std::string &dir,
                            const std::vector<std::string> &env = {});

struct ScratchDir {
    std::string path;
    ScratchDir();
    ~ScratchDir();
    std::string file(const std::string &name) const { return path + "/" + name; }
    std::vector<std::string> list() const;  // file names inside, sorted
};

std::string Test_readFile(const std::string &path);
void Test_writeFile(const std::string &path, const std::string &bytes);
// An archive file with these (name, bytes) entries, written through the scramble.
std::string Test_makeArchive(const std::vector<std::pair<std::string, std::string>> &entries);
