// The tunnel per frame: the map lookup alone, the waves, and each section's
// whole frame (warp, map, waves) as the part draws it, into a plain buffer
// standing in for the screen.
#include "effects/fx.h"
#include "effects/tunnel.h"
#include "music/timing.h"

#include <benchmark/benchmark.h>
#include <cmath>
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

// A round tunnel's map: angle across, inverse distance along.
static std::vector<uint16_t> RoundMap()
{
    std::vector<uint16_t> map(TUNNEL_PIXELS);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            double dx = x - 160, dy = (y - 100) * 1.2;
            int u = int(128 * std::atan2(dy, dx) / M_PI) & 255;
            int v = int(4096 / (std::hypot(dx, dy) + 1)) & 255;
            map[y * 320 + x] = uint16_t(v * 256 + u);
        }
    return map;
}

static void BM_MapTexture(benchmark::State &state)
{
    std::vector<uint16_t> map = RoundMap();
    std::vector<uint8_t> texture = Noise(FX_TEXTURE_SIZE), screen(TUNNEL_PIXELS);
    uint8_t s = 0;
    for (auto _ : state) {
        Tunnel_mapTexture(screen.data(), map.data(), texture.data(), s++);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations() * TUNNEL_PIXELS);
}
BENCHMARK(BM_MapTexture);

static void BM_Waves(benchmark::State &state)
{
    Tunnel_buildWave();
    std::vector<uint8_t> a = Noise(TUNNEL_PIXELS), b(TUNNEL_PIXELS), screen(TUNNEL_PIXELS);
    int32_t phase = 0;
    for (auto _ : state) {
        wavePhase = phase += 10;
        Tunnel_rowWave(b.data(), a.data());
        Tunnel_columnWave(screen.data(), b.data(), state.range(0));
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_Waves)->Arg(0)->Arg(1)->ArgName("fullColumns");

// Section 1 (warp, map) and section 4 (map, row wave, column wave): the
// cheapest and dearest frames the part draws.
static void BM_SectionFrame(benchmark::State &state)
{
    bool warped = state.range(0) == 1;
    Tunnel_buildWave();
    Fx_buildWarpTables();
    std::vector<uint16_t> map = RoundMap();
    std::vector<uint8_t> picture = Noise(FX_TEXTURE_SIZE), warp(FX_TEXTURE_SIZE);
    std::vector<uint8_t> a(TUNNEL_PIXELS), b(TUNNEL_PIXELS), screen(TUNNEL_PIXELS);
    int32_t fc = 0;
    for (auto _ : state) {
        fc++;
        wavePhase = fc * 10;
        if (warped) {
            Fx_textureWarp(warp.data(), picture.data(), uint8_t(4 * fc), uint8_t(4 * fc));
            Tunnel_mapTexture(screen.data(), map.data(), warp.data(), uint8_t(fc / 2));
        } else {
            Tunnel_mapTexture(a.data(), map.data(), picture.data(), uint8_t(fc / 2));
            Tunnel_rowWave(b.data(), a.data());
            Tunnel_columnWave(screen.data(), b.data(), false);
        }
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_SectionFrame)->Arg(1)->Arg(4)->ArgName("section");
