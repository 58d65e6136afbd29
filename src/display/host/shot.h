// Screenshots: the screen as PNG files, never overwriting a file.
//
// Each shot is two files in the directory: aubade-NNNN.png, the screen at its
// own size (320 x 200 or 640 x 480), and aubade-NNNN-1440x1080.png, the same
// picture at 4:3 with sharp pixels (and the CRT look when it is on). NNNN is
// the lowest number from 0001 on for which neither file exists yet.
#pragma once
#include <cstdint>
#include <string>

constexpr int SHOT_WIDTH = 1440, SHOT_HEIGHT = 1080;  // the 4:3 copy

// Area sampling: every output pixel is the average of the source pixels it
// covers, so pixels stay square-edged and only their borders blend.
void Shot_scaleSharp(const uint32_t *source, int sourceWidth, int sourceHeight, uint32_t *out, int width,
                     int height);
std::string Shot_name(int number, bool large);
// screen is width x height 0x00RRGGBB pixels, large SHOT_WIDTH x SHOT_HEIGHT.
// Returns the shot's number, or -1 when it could not be written (then no
// file of it is left behind).
int Shot_save(const std::string &dir, const uint32_t *screen, int width, int height, const uint32_t *large);
