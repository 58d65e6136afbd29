// The content generator's areas. Each writes its archive entries, named as
// the demo asks for them, into one output directory, deterministically.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool Content_writePictures(const std::string &dir);  // PCX pictures and tunnel maps
bool Content_writeMusic(const std::string &dir);     // the three XM modules
bool Content_writeScenes(const std::string &dir);    // the 3DS scenes

bool Content_writeFile(const std::string &path, const std::vector<uint8_t> &bytes);
