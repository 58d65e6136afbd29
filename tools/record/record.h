// aubade-record's outputs: PNG files, the contact sheet and the WAV file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width, height;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, row-major
};

bool Png_write(const std::string &path, const RgbImage &image);
RgbImage Record_toAspect(const uint32_t *pixels, int width, int height);  // 4:3 at 640 x 480

void Sheet_add(const RgbImage &frame, int64_t milliseconds);
bool Sheet_write(const std::string &path);

bool Wav_open(const std::string &path, int rate);
void Wav_append(const float *stereo, int frames);
bool Wav_close();  // writes the sizes into the header

bool Video_available();           // the ffmpeg program can be run
bool Video_open(int framesPerSecond);
void Video_append(const RgbImage &frame);  // 640 x 480
bool Video_close(const std::string &wav, const std::string &path);  // muxes picture and sound
