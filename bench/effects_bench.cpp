// The 2D effects per frame: the warp, the mapper through both rotate-and-zoom
// operations, one whole multi-screen frame of each phase, and the five plasma
// renderers. Frames of the multi-screen part step through the ticks of their
// phase, so zooms near and far are both measured.
#include "display/video.h"
#include "effects/fx.h"
#include "effects/multi.h"
#include "effects/plasma.h"
#include "music/timing.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

static std::vector<uint8_t> Noise(size_t n)
{
    std::vector<uint8_t> t(n);
    uint32_t s = 1;
    for (uint8_t &b : t) {
        s = s * 1664525 + 1013904223;
        b = uint8_t(s >> 24);
    }
    return t;
}

static void BM_TextureWarp(benchmark::State &state)
{
    Fx_buildWarpTables();
    std::vector<uint8_t> source = Noise(FX_TEXTURE_SIZE), target(FX_TEXTURE_SIZE);
    bool inPlace = state.range(0);
    uint8_t phase = 0;
    for (auto _ : state) {
        Fx_textureWarp(target.data(), inPlace ? target.data() : source.data(), phase, phase);
        phase += 8;
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * FX_TEXTURE_SIZE);
}
BENCHMARK(BM_TextureWarp)->Arg(0)->Arg(1)->ArgName("inPlace");

// Angle 0.3 maps in blocks, 1.3 in strips.
static void BM_RotozoomTexture(benchmark::State &state)
{
    std::vector<uint8_t> source = Noise(FX_TEXTURE_SIZE), target(FX_TEXTURE_SIZE);
    float angle = float(state.range(0)) / 10;
    for (auto _ : state) {
        Fx_rotozoomTexture(angle, -100000, 64, 64, source.data(), target.data());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * FX_TEXTURE_SIZE);
}
BENCHMARK(BM_RotozoomTexture)->Arg(3)->Arg(13)->ArgName("angle/10");

static void BM_RotozoomScreen(benchmark::State &state)
{
    std::vector<uint8_t> source = Noise(FX_TEXTURE_SIZE), screen(64000);
    float angle = float(state.range(0)) / 10;
    for (auto _ : state) {
        Fx_rotozoomScreen(angle, -65536, 160, 100, source.data(), screen.data());
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_RotozoomScreen)->Arg(3)->Arg(13)->ArgName("angle/10");

// One frame of a phase, at each tick of the phase in turn.
static void BM_MultiFrame(benchmark::State &state)
{
    static const struct {
        MultiFrame frame;
        int32_t first, last;  // ticks of the phase
    } phases[] = {{MULTI_FRAME_A, 0, 350}, {MULTI_FRAME_B, 0, 350}, {MULTI_FRAME_C, 0, 400},
                  {MULTI_FRAME_C_FADE, 401, 433}};
    const auto &phase = phases[state.range(0)];
    Fx_buildWarpTables();
    std::vector<uint8_t> picture = Noise(FX_TEXTURE_SIZE), work = Noise(3 * FX_TEXTURE_SIZE), screen(64000);
    vgaScreen = screen.data();
    MultiTextures m = {picture.data(), {&work[0], &work[FX_TEXTURE_SIZE], &work[2 * FX_TEXTURE_SIZE]}};
    int32_t tick = phase.first;
    for (auto _ : state) {
        frameCount = tick;
        Multi_drawFrame(phase.frame, m);
        tick = tick == phase.last ? phase.first : tick + 1;
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_MultiFrame)->DenseRange(0, 3)->ArgName("phase A,B,C,Cfade");

static void BM_PlasmaFrame(benchmark::State &state)
{
    Plasma_buildTables();
    const PlasmaPicture &pic = plasmaPictures[state.range(0)];
    std::vector<uint8_t> texture = Noise(FX_TEXTURE_SIZE), screen(64000);
    uint8_t p = 0, q = 0;
    for (auto _ : state) {
        pic.draw(screen.data(), texture.data(), p, q);
        p += pic.pPerTick;
        q += pic.qPerTick;
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetLabel(pic.name);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_PlasmaFrame)->DenseRange(0, 4)->ArgName("picture");
