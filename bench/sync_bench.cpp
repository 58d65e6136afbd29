// How late the reported row is on the real clock: a module plays on the
// silent device, the main thread polls every millisecond through the host's
// own wait, as the music waits do,
// and each row change is compared with the moment that row starts in the
// song (6 ticks of 20 ms at 125 BPM). Reports the mean and largest lag.
#include "content/music/xm_writer.h"
#include "display/host/host.h"
#include "music/soundkit/soundkit.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

static void BM_ReportedRowLag(benchmark::State &state)
{
    unsetenv("AUBADE_CLOCK");
    setenv("AUBADE_VIDEO", "none", 1);
    Host_init();
    XmModule m = {};
    m.name = "lag";
    m.channels = 2;
    m.speed = 6;
    m.bpm = 125;
    m.orders = {0};
    m.patterns.push_back({64, std::vector<XmCell>(128)});
    std::vector<uint8_t> xm = Xm_writeModule(m);
    char path[] = "/tmp/aubade-sync-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, xm.data(), xm.size()) != ssize_t(xm.size())) {
        state.SkipWithError("cannot write the module");
        return;
    }
    close(fd);

    Sound_startup();
    Sound_init();  // undecided device on a machine without sound: the silent one
    SoundModule *module = Sound_loadModule(path);
    unlink(path);
    double sum = 0, worst = 0;
    int changes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Sound_playModule(module, 0);
        int32_t row = 0;
        while (row < 40) {
            Host_pollPoint();
            MusicStatus s;
            Sound_getPlayStatus(&s);
            if (s.row == row)
                continue;
            row = s.row;
            double seen = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            double lag = seen - row * 120.0;
            sum += lag;
            worst = std::max(worst, lag);
            changes++;
        }
        Sound_stopModule(module);
    }
    Sound_freeModule(module);
    Sound_close();
    state.counters["mean_lag_ms"] = sum / changes;
    state.counters["max_lag_ms"] = worst;
}
BENCHMARK(BM_ReportedRowLag)->Iterations(3)->Unit(benchmark::kMillisecond);
