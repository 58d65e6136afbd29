#include "scramble.h"

// A fixed, reversible substitution: xor, then add, then rotate left by three.
static uint8_t Scramble(uint8_t b)
{
    b = uint8_t((b ^ 0xA5) + 0x3D);
    return uint8_t(b << 3 | b >> 5);
}

static uint8_t Unscramble(uint8_t b)
{
    b = uint8_t(b >> 3 | b << 5);
    return uint8_t((b - 0x3D) ^ 0xA5);
}

void Archive_scramble(uint8_t *bytes, size_t count)
{
    for (size_t i = 0; i < count; i++)
        bytes[i] = Scramble(bytes[i]);
}

void Archive_unscramble(uint8_t *bytes, size_t count)
{
    for (size_t i = 0; i < count; i++)
        bytes[i] = Unscramble(bytes[i]);
}
