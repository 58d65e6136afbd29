// The byte scramble of the data archive, shared by the loader and the imc tool.
// Every byte of the file is stored through it, header and data alike.
#pragma once
#include <cstddef>
#include <cstdint>

void Archive_scramble(uint8_t *bytes, size_t count);
void Archive_unscramble(uint8_t *bytes, size_t count);
