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
// The screen stretched with nearest sampling to out's width and height.
void Record_scaleNearest(const uint32_t *pixels, int width, int height, RgbImage *out);

void Sheet_add(const RgbImage &frame, int64_t milliseconds);
bool Sheet_write(const std::string &path);

bool Wav_open(const std::string &path, int rate);
void Wav_append(const float *stereo, int frames);
bool Wav_close();  // writes the sizes into the header

// The video's picture: its size (4:3 on screen whatever it is) and rate.
struct VideoFormat {
    int width, height;  // pixels, even
    int fps;            // 60 or 70
};
constexpr VideoFormat VIDEO_DEFAULT = {.width = 1440, .height = 1080, .fps = 60};

bool Video_parseSize(const char *text, VideoFormat *format);  // "WxH"
bool Video_parseFps(const char *text, VideoFormat *format);   // "60" or "70"
// How many video frames fall before this clock time (in CLOCK_RATE frames):
// frame k is the picture on screen at k / fps seconds.
int64_t Video_framesBefore(int64_t clockFrames, int fps);

bool Video_available();           // the ffmpeg program can be run
bool Video_open(const VideoFormat &format);
std::string Video_scratchPath(const char *name);  // a file in the video's private directory
void Video_append(const RgbImage &frame);  // of the format's size
bool Video_close(const std::string &wav, const std::string &path);  // muxes picture and sound
