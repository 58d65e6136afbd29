// WAV output: 16-bit stereo PCM, the sizes filled in when the file is closed.
#include "record.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Wav_open writes a header with zero sizes, Wav_append turns float stereo samples into 16-bit ones
// and appends them while counting frames, and Wav_close rewrites the 44-byte header with the real
// counts. One file at a time lives in these statics, so calls go open, append, close.
static FILE *wavFile;
static uint32_t wavFrames;

static void Put32(uint8_t *p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i)); }
static void Put16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

static void Header(uint8_t *h, int rate, uint32_t frames)
{
    // A stereo frame is four bytes; 48000 frames give 192000 data bytes and a RIFF size of 192036.
    uint32_t bytes = frames * 4;
    memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + bytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 2);
    Put32(h + 24, uint32_t(rate));
    Put32(h + 28, uint32_t(rate) * 4);
    Put16(h + 32, 4);
    Put16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    Put32(h + 40, bytes);
}

static int wavRate;

bool Wav_open(const std::string &path, int rate)
{
    wavFile = fopen(path.c_str(), "wb");
    if (!wavFile)
        return false;
    wavRate = rate;
    wavFrames = 0;
    uint8_t h[44];
    Header(h, rate, 0);
    return fwrite(h, 1, 44, wavFile) == 44;
}

void Wav_append(const float *stereo, int frames)
{
    if (!wavFile)
        return;
    int16_t buffer[2 * 4096];
    while (frames > 0) {
        // Work goes in chunks of at most 4096 frames, so the stack buffer has a fixed size.
        int n = frames < 4096 ? frames : 4096;
        for (int i = 0; i < n * 2; i++) {
            float v = std::round(stereo[i] * 32767.0f);
            // Samples beyond 1.0 or -1.0 are clamped, so 1.5 becomes 32767.
            buffer[i] = int16_t(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : v);
        }
        fwrite(buffer, 4, size_t(n), wavFile);  // the host is little-endian, as WAV is
        wavFrames += uint32_t(n);
        stereo += n * 2;
        frames -= n;
    }
}

bool Wav_close()
{
    if (!wavFile)
        return true;
    uint8_t h[44];
    Header(h, wavRate, wavFrames);
    bool ok = fseek(wavFile, 0, SEEK_SET) == 0 && fwrite(h, 1, 44, wavFile) == 44;
    // The file is closed even when rewriting the header failed.
    ok = fclose(wavFile) == 0 && ok;
    wavFile = nullptr;
    return ok;
}
