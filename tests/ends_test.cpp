// Every way the show and its tools end: fatal errors on the real clock,
// signals, the setup menu's terminal, failed writes, an unusable temporary
// directory, lost standard output and the tools' own failures. Each runs the
// built programs and checks the message, the exit status and what is left.
#include "archive/archive.h"
#include "testing.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

static const std::string buildDir = AUBADE_BUILD_DIR;
static const std::string aubade = buildDir + "/aubade";

// The default archive with one entry's bytes replaced.
static std::string DefaultArchiveWith(const std::string &name, const std::string &bytes)
{
    archiveData = Archive_load((buildDir + "/bindat.imc").c_str());
    Archive_buildDirectory(archiveData);
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < archiveEntryCount; i++) {
        const ArchiveEntry &e = archiveDirectory[i];
        entries.push_back({e.name, e.name == name ? bytes : std::string((const char *)archiveData + e.offset,
                                                                        size_t(e.length))});
    }
    return Test_makeArchive(entries);
}

static bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Real clock: the timer and the output device run threads while these fail.
TEST(Ends, FatalErrorsOnTheRealClockEndWithTheirOwnStatus)
{
    struct Case {
        const char *what;
        std::function<void(const ScratchDir &)> archive;
        int status;
        const char *ending;
    };
    std::vector<uint8_t> xm = Test_fixtureModule();
    std::string module(xm.begin(), xm.end());
    const Case cases[] = {
        {"a scene file that is not a scene",
         [](const ScratchDir &d) {
             Test_writeFile(d.file("bindat.imc"), DefaultArchiveWith("start.3ds", std::string(300, 'x')));
         },
         1, "\n\nFATAL! : Unable to load mesh file.\n"},
        {"no pictures in the archive", [](const ScratchDir &d) { Test_writeShow(d, ""); }, 2,
         "Something is wrong. Picture \"code.pcx\" is not in the data file\n"},
        {"no first module",
         [&](const ScratchDir &d) {
             Test_writeFile(d.file("bindat.imc"), Test_makeArchive({{"kv33tun2.xm", module}}));
         },
         255, "Sound error: File does not exist\n"},
    };
    for (const Case &c : cases) {
        ScratchDir show, tmp;
        c.archive(show);
        ChildResult r = Test_runCommand({aubade}, show.path,
                                        {"AUBADE_CLOCK=real", "AUBADE_VIDEO=none", "TMPDIR=" + tmp.path});
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
        EXPECT_TRUE(r.out.ends_with(c.ending)) << c.what << "\n" << r.out;
        EXPECT_FALSE(Contains(r.err, "terminate")) << c.what << "\n" << r.err;
        EXPECT_EQ(tmp.list(), std::vector<std::string>{}) << c.what;
    }
}

// A child whose trace goes to a pipe: its lines say how far the show got.
struct RunningShow {
    pid_t pid;
    FILE *trace;
};

static RunningShow StartShow(const ScratchDir &tmp, const ScratchDir &fifoDir, const std::vector<std::string> &args,
                             const std::string &path = "")
{
    std::string fifo = fifoDir.file("trace");
    if (mkfifo(fifo.c_str(), 0600) != 0)
        abort();
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        if (chdir(buildDir.c_str()) != 0)
            _exit(126);
        setenv("AUBADE_CLOCK", "real", 1);
        setenv("AUBADE_VIDEO", "none", 1);
        setenv("TMPDIR", tmp.path.c_str(), 1);
        setenv("AUBADE_TRACE", fifo.c_str(), 1);
        if (!path.empty())
            setenv("PATH", path.c_str(), 1);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return {pid, fopen(fifo.c_str(), "r")};
}

static bool WaitForEvent(FILE *trace, const char *event)
{
    char line[512];
    while (fgets(line, sizeof line, trace))
        if (Contains(line, event))
            return true;
    return false;
}

static int WaitStatus(pid_t pid)
{
    int ws = 0;
    waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws);
}

// Whether the signal is still waiting to be delivered to the process.
static bool SignalPending(pid_t pid, int sig)
{
    FILE *f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return false;
    char line[256];
    bool pending = false;
    while (fgets(line, sizeof line, f)) {
        unsigned long long mask;
        if ((!strncmp(line, "SigPnd:", 7) || !strncmp(line, "ShdPnd:", 7)) && sscanf(line + 7, "%llx", &mask) == 1)
            pending |= (mask >> (sig - 1)) & 1;
    }
    fclose(f);
    return pending;
}

// One signal after another, each sent once the last has been taken.
static void SendSignals(pid_t pid, const std::vector<int> &signals)
{
    for (int sig : signals) {
        kill(pid, sig);
        while (SignalPending(pid, sig))
            sched_yield();
    }
}

// The signals that end a show, as a terminal, a service manager or a second
// Ctrl+C sends them, and the status each end must give.
struct SignalCase {
    std::vector<int> signals;
    int status;
};
static const SignalCase signalCases[] = {
    {{SIGTERM}, 128 + SIGTERM},
    {{SIGHUP}, 128 + SIGHUP},
    {{SIGINT, SIGINT}, 128 + SIGINT},
};

TEST(Ends, SignalsRemoveTheTemporaryDirectoryAndEndWith128PlusTheSignal)
{
    for (const SignalCase &c : signalCases) {
        ScratchDir tmp, fifoDir;
        RunningShow show = StartShow(tmp, fifoDir, {aubade});
        ASSERT_NE(show.trace, nullptr);
        // Once the first module plays, its private directory exists.
        ASSERT_TRUE(WaitForEvent(show.trace, "module play"));
        ASSERT_EQ(tmp.list().size(), 1u);
        SendSignals(show.pid, c.signals);
        EXPECT_EQ(WaitStatus(show.pid), c.status) << c.signals[0];
        fclose(show.trace);
        EXPECT_EQ(tmp.list(), std::vector<std::string>{}) << c.signals[0];
    }
}

// aubade-record with a video ended by signals while its encoder runs: the
// encoder here is a stand-in that takes the frames into the file it is given.
TEST(Ends, SignalsRemoveTheRecordersVideoFilesToo)
{
    ScratchDir bin;
    Test_writeFile(bin.file("ffmpeg"), "#!/bin/sh\n"
                                       "[ \"$3\" = -version ] && exit 0\n"
                                       "for last; do :; done\n"
                                       "exec cat >\"$last\"\n");
    chmod(bin.file("ffmpeg").c_str(), 0700);
    for (const SignalCase &c : signalCases) {
        ScratchDir tmp, fifoDir, out;
        // The trace is opened once the handlers are in place, after the
        // video's directory is made and its encoder started.
        RunningShow show = StartShow(tmp, fifoDir, {buildDir + "/aubade-record", "--video", out.file("show.mkv")},
                                     bin.path + ":" + getenv("PATH"));
        ASSERT_NE(show.trace, nullptr);
        ASSERT_GE(tmp.list().size(), 1u);
        SendSignals(show.pid, c.signals);
        EXPECT_EQ(WaitStatus(show.pid), c.status) << c.signals[0];
        fclose(show.trace);
        EXPECT_EQ(tmp.list(), std::vector<std::string>{}) << c.signals[0];
        EXPECT_EQ(out.list(), std::vector<std::string>{}) << c.signals[0];
    }
}

// The setup menu in a pseudo-terminal, ended by signals while it is up.
TEST(Ends, TheSetupMenuGivesTheTerminalBackOnEveryEnd)
{
    struct Case {
        std::vector<int> signals;
        int status;
    };
    const Case cases[] = {
        {{SIGINT, SIGINT}, 128 + SIGINT},
        {{SIGTERM}, 128 + SIGTERM},
        {{SIGHUP}, 128 + SIGHUP},
    };
    for (const Case &c : cases) {
        ScratchDir tmp;
        int master, slave;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        struct termios before;
        tcgetattr(slave, &before);
        pid_t pid = fork();
        if (pid == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, STDIN_FILENO);
            dup2(slave, STDOUT_FILENO);
            dup2(slave, STDERR_FILENO);
            close(master);
            if (chdir(buildDir.c_str()) != 0)
                _exit(126);
            setenv("TERM", "xterm", 1);
            setenv("AUBADE_CLOCK", "virtual", 1);
            setenv("AUBADE_VIDEO", "none", 1);
            setenv("TMPDIR", tmp.path.c_str(), 1);
            execl(aubade.c_str(), aubade.c_str(), "setup", (char *)nullptr);
            _exit(127);
        }
        // Read what the terminal shows until the menu is drawn.
        std::string screen;
        char buf[4096];
        while (!Contains(screen, "sound setup")) {
            ssize_t n = read(master, buf, sizeof buf);
            ASSERT_GT(n, 0);
            screen.append(buf, size_t(n));
        }
        SendSignals(pid, c.signals);
        int status = WaitStatus(pid);
        fcntl(master, F_SETFL, O_NONBLOCK);
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
            screen.append(buf, size_t(n));
        struct termios after;
        tcgetattr(slave, &after);
        close(master);
        close(slave);

        EXPECT_EQ(status, c.status) << c.signals[0];
        EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON)) << c.signals[0];
        // The alternate screen is left and the cursor shown after the menu's last use of them.
        EXPECT_GT(screen.rfind("\033[?1049l"), screen.rfind("\033[?1049h")) << c.signals[0];
        EXPECT_NE(screen.rfind("\033[?25h"), std::string::npos) << c.signals[0];
        EXPECT_GT(screen.rfind("\033[?25h"), screen.rfind("\033[?25l")) << c.signals[0];
        EXPECT_EQ(tmp.list(), std::vector<std::string>{}) << c.signals[0];
    }
}

// A file-size limit cuts the first module's extraction short, as a full disk would.
TEST(Ends, AFailedWriteOfATemporaryFileEndsWithStatus2)
{
    ScratchDir tmp;
    ChildResult r = Test_runCommand({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 8; exec ./aubade"}, buildDir,
                                    {"AUBADE_CLOCK=virtual", "AUBADE_VIDEO=none", "TMPDIR=" + tmp.path});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    size_t at = r.out.rfind("Could not write " + tmp.path + "/aubade-");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("/kv33tune.xm: File too large\n")) << r.out;
    EXPECT_EQ(tmp.list(), std::vector<std::string>{});
}

TEST(Ends, AnUnusableTemporaryDirectoryIsNamedWithWhatIsWrong)
{
    ScratchDir tmp;
    Test_writeFile(tmp.file("file"), "x");
    mkdir(tmp.file("locked").c_str(), 0500);
    struct Case {
        std::string dir;
        const char *reason;
    };
    std::vector<Case> cases = {
        {tmp.file("missing"), "No such file or directory"},
        {tmp.file("file"), "Not a directory"},
    };
    if (geteuid() != 0)  // permissions do not hold the superuser back
        cases.push_back({tmp.file("locked"), "Permission denied"});
    for (const Case &c : cases) {
        ChildResult r = Test_runCommand({aubade}, buildDir,
                                        {"AUBADE_CLOCK=virtual", "AUBADE_VIDEO=none", "TMPDIR=" + c.dir});
        EXPECT_EQ(r.status, 2) << c.dir;
        EXPECT_TRUE(r.out.ends_with("Could not make a temporary directory in " + c.dir + ": " + c.reason + "\n"))
            << r.out;
    }
    EXPECT_EQ(tmp.list(), (std::vector<std::string>{"file", "locked"}));
}

// Standard output closed or full: the closing text is lost, and that is said.
TEST(Ends, LostStandardOutputIsAFailure)
{
    struct Case {
        const char *what;
        std::vector<std::string> argv;
        std::function<void()> output;
        const char *reason;
    };
    auto full = [] {
        int f = open("/dev/full", O_WRONLY);
        dup2(f, STDOUT_FILENO);
        close(f);
    };
    auto closed = [] { close(STDOUT_FILENO); };
    const std::vector<std::string> show = {aubade};
    const std::vector<std::string> list = {buildDir + "/imc", "list", "bindat.imc"};
    const Case cases[] = {
        {"show, full", show, full, "No space left on device"},
        {"show, closed", show, closed, "Bad file descriptor"},
        {"imc list, full", list, full, "No space left on device"},
    };
    for (const Case &c : cases) {
        ScratchDir tmp;
        ChildResult r = Test_runChild([&] {
            if (chdir(buildDir.c_str()) != 0)
                _exit(126);
            putenv(strdup("AUBADE_CLOCK=virtual"));
            putenv(strdup("AUBADE_VIDEO=none"));
            putenv(strdup("AUBADE_KEY_AT=0"));
            putenv(strdup(("TMPDIR=" + tmp.path).c_str()));
            c.output();
            std::vector<char *> argv;
            for (const std::string &a : c.argv)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        });
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(r.err.ends_with(std::string(": write error on standard output: ") + c.reason + "\n"))
            << c.what << "\n" << r.err;
        EXPECT_EQ(tmp.list(), std::vector<std::string>{}) << c.what;
    }
}

// A key time that is not a number of seconds is refused before the show
// starts, instead of being read as 0 and pressing the key at once.
TEST(Ends, AMistypedKeyTimeIsRefused)
{
    for (const char *keyAt : {"abc", "5s", "-5", "nan", "inf", "1e999"}) {
        ScratchDir tmp;
        ChildResult r = Test_runCommand({aubade}, buildDir,
                                        {"AUBADE_CLOCK=virtual", "AUBADE_VIDEO=none", "TMPDIR=" + tmp.path,
                                         std::string("AUBADE_KEY_AT=") + keyAt});
        EXPECT_EQ(r.status, 1) << keyAt;
        EXPECT_EQ(r.err, std::string("AUBADE_KEY_AT wants a number of seconds, not ") + keyAt + "\n") << keyAt;
        EXPECT_EQ(r.out, "") << keyAt;
        EXPECT_EQ(tmp.list(), std::vector<std::string>{}) << keyAt;
    }
    ChildResult r = Test_runCommand({aubade}, buildDir, {"AUBADE_CLOCK=virtual", "AUBADE_VIDEO=none", "AUBADE_KEY_AT=0.5"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
}

// The tools say what failed and end with a status other than 0.
TEST(Ends, ToolFailuresAreNotSuccesses)
{
    ScratchDir out, scene;
    ChildResult extracted = Test_runCommand({buildDir + "/imc", "extract", "bindat.imc", "start.3ds", scene.file("start.3ds")}, buildDir);
    ASSERT_EQ(extracted.status, 0);
    std::string dump = buildDir + "/3ds-dump";
    std::string record = buildDir + "/aubade-record";
    std::string missing = out.file("missing");
    struct Case {
        std::vector<std::string> argv;
        std::string message;
    };
    const Case cases[] = {
        {{buildDir + "/imc", "extract", "bindat.imc", "today.xm", missing + "/today.xm"},
         "No such file or directory"},
        {{dump, scene.file("start.3ds"), "abc"}, "abc"},
        {{record, "--until", "abc"}, "--until wants a number of seconds, not abc"},
        {{record, "--until", "-5"}, "--until wants a number of seconds, not -5"},
        {{record, "--every", "1x"}, "--every wants a number of seconds, not 1x"},
        {{record, "--until", "0.5", "--contact-sheet", missing + "/sheet.png"}, "cannot write " + missing},
        {{record, "--until", "0.5", "--frames", missing + "/frames"}, "cannot make " + missing},
        {{record, "--until", "0.5", "--trace", missing + "/trace.txt"}, "Cannot write the trace file " + missing},
    };
    for (const Case &c : cases) {
        ChildResult r = Test_runCommand(c.argv, buildDir, {"TMPDIR=" + out.path});
        std::string what = c.argv[1] + " " + c.argv[2];
        EXPECT_NE(r.status, 0) << what;
        EXPECT_TRUE(Contains(r.out + r.err, c.message)) << what << "\n" << r.out << r.err;
        EXPECT_EQ(out.list(), std::vector<std::string>{}) << what;
    }
}
