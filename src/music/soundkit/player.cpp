// The module player on libopenmpt. Only the thread that renders touches a
// module while it plays; the main thread loads before play and frees after
// stop, and learns the position from stamps, never from the module itself.
#include "kit_local.h"
#include "sys/dosfile.h"

#include <libopenmpt/libopenmpt.hpp>
#include <algorithm>
#include <cstdio>
#include <vector>

struct SoundModule {
    openmpt::module *player;
};

// Where the song was at the first frame of a rendered block. A slot is
// rewritten in place; its sequence number is odd while that happens, so a
// reader on another thread can tell a torn read and retry (a seqlock).
struct Stamp {
    std::atomic<uint32_t> sequence;
    std::atomic<int64_t> frame;      // first frame of the block
    std::atomic<int32_t> playId;     // which play() the block belongs to; 0 for silence
    std::atomic<int32_t> order, pattern, row;
};

constexpr int STAMP_SLOTS = 1024;  // blocks of 32 frames or more: 0.68 s at 48 kHz, over the deepest output queue
constexpr int BLOCK_FRAMES = 256;  // the virtual clock's recorder
constexpr int REAL_TIME_BLOCK_FRAMES = 32;  // real devices: a stamp every 0.7 ms, so rows are seen on time

static Stamp stamps[STAMP_SLOTS];
static std::atomic<int64_t> stampCount;      // stamps published so far
static std::atomic<int64_t> framesRendered;
static std::atomic<int32_t> currentPlayId;   // the play() now sounding, 0 for none
static int32_t playCounter;                  // plays so far
static SoundModule *playing;                 // under kitPlayerLock
static int musicVolume = 64;                 // 0..64, under kitPlayerLock
static std::vector<float> blockBuffer;       // render thread only

void Player_reset()
{
    std::lock_guard<std::mutex> lock(kitPlayerLock);
    playing = nullptr;
    musicVolume = 64;
    stampCount = 0;
    framesRendered = 0;
    currentPlayId = 0;
    blockBuffer.assign(BLOCK_FRAMES * 2, 0.0f);
}

int64_t Player_framesRendered()
{
    return framesRendered.load();
}

void Player_rewind(int64_t frame)
{
    // Stamps of the frames dropped stay in their slots until rewritten, but
    // every stamp published from now on is newer and is found first.
    if (frame < framesRendered.load())
        framesRendered.store(frame, std::memory_order_release);
}

static void Publish(int64_t frame, int32_t playId, int32_t order, int32_t pattern, int32_t row)
{
    int64_t n = stampCount.load(std::memory_order_relaxed);
    Stamp &s = stamps[n % STAMP_SLOTS];
    s.sequence.fetch_add(1, std::memory_order_acq_rel);
    s.frame.store(frame, std::memory_order_relaxed);
    s.playId.store(playId, std::memory_order_relaxed);
    s.order.store(order, std::memory_order_relaxed);
    s.pattern.store(pattern, std::memory_order_relaxed);
    s.row.store(row, std::memory_order_relaxed);
    s.sequence.fetch_add(1, std::memory_order_acq_rel);
    stampCount.store(n + 1, std::memory_order_release);
}

void Player_render(float *out, int frames, int channels, int rate)
{
    std::lock_guard<std::mutex> lock(kitPlayerLock);
    int block = kitSettings.device == KIT_DEVICE_VIRTUAL ? BLOCK_FRAMES : REAL_TIME_BLOCK_FRAMES;
    while (frames > 0) {
        int n = std::min(frames, block);
        int64_t first = framesRendered.load(std::memory_order_relaxed);
        if (playing) {
            openmpt::module *m = playing->player;
            Publish(first, currentPlayId.load(), m->get_current_order(), m->get_current_pattern(),
                    m->get_current_row());
            size_t got = channels == 2 ? m->read_interleaved_stereo(rate, size_t(n), out)
                                       : m->read(rate, size_t(n), out);
            std::fill(out + got * channels, out + size_t(n) * channels, 0.0f);
            float gain = float(musicVolume) / 64.0f;
            for (int i = 0; i < n * channels; i++)
                out[i] *= gain;
        } else {
            Publish(first, 0, 0, 0, 0);
            std::fill(out, out + size_t(n) * channels, 0.0f);
        }
        framesRendered.store(first + n, std::memory_order_release);
        out += size_t(n) * channels;
        frames -= n;
    }
}

MusicStatus Player_statusAt(int64_t frame)
{
    // The newest stamp at or before the frame; older slots are looked at only
    // while the output still queues that much.
    int64_t count = stampCount.load(std::memory_order_acquire);
    for (int64_t i = count - 1; i >= 0 && i >= count - STAMP_SLOTS + 1; i--) {
        Stamp &s = stamps[i % STAMP_SLOTS];
        uint32_t before = s.sequence.load(std::memory_order_acquire);
        int64_t f = s.frame.load(std::memory_order_relaxed);
        MusicStatus st = {s.order.load(std::memory_order_relaxed), s.pattern.load(std::memory_order_relaxed),
                          s.row.load(std::memory_order_relaxed), 0};
        int32_t id = s.playId.load(std::memory_order_relaxed);
        if ((before & 1) || s.sequence.load(std::memory_order_acquire) != before)
            continue;  // being rewritten: far older than what is heard
        if (f > frame)
            continue;
        if (id == 0 || id != currentPlayId.load())
            return {};
        return st;
    }
    return {};
}

SoundModule *Sound_loadModule(const char *path)
{
    FILE *f = Dos_open(path, "rb");
    if (!f) {
        Kit_fail(23);  // File does not exist
        return nullptr;
    }
    std::vector<char> bytes;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    bool readError = ferror(f);
    fclose(f);
    if (readError) {
        Kit_fail(14);  // Unable to read file
        return nullptr;
    }
    openmpt::module *player = nullptr;
    try {
        player = new openmpt::module(bytes);
    } catch (const std::exception &) {
        Kit_fail(15);  // Invalid module file
        return nullptr;
    }
    if (player->get_metadata("type") != "xm") {
        delete player;
        Kit_fail(15);
        return nullptr;
    }
    // Loop for ever to the song's restart position, as FastTracker 2 does.
    player->set_repeat_count(-1);
    return new SoundModule{player};
}

bool Sound_playModule(SoundModule *module, int extraChannels)
{
    if (!module)
        return Kit_fail(22);  // Invalid function arguments
    std::lock_guard<std::mutex> lock(kitPlayerLock);
    module->player->set_position_order_row(0, 0);  // every play starts at the top of the song
    playing = module;
    musicVolume = 64;
    currentPlayId.store(++playCounter);
    Output_cutQueue();
    return true;
}

bool Sound_stopModule(SoundModule *module)
{
    std::lock_guard<std::mutex> lock(kitPlayerLock);
    if (!module || playing != module)
        return Kit_fail(47);  // No module is being played
    playing = nullptr;
    currentPlayId.store(0);
    Output_cutQueue();
    return true;
}

bool Sound_freeModule(SoundModule *module)
{
    std::lock_guard<std::mutex> lock(kitPlayerLock);
    if (!module)
        return Kit_fail(22);
    if (playing == module)
        playing = nullptr;
    delete module->player;
    delete module;
    return true;
}

bool Sound_setMusicVolume(int volume)
{
    if (volume < 0 || volume > 64)
        return Kit_fail(22);
    std::lock_guard<std::mutex> lock(kitPlayerLock);
    musicVolume = volume;
    return true;
}

bool Sound_getPlayStatus(MusicStatus *status)
{
    *status = Player_statusAt(Output_heardFrame());
    return true;
}
