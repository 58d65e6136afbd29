// Start-up checks and the closing text.
#pragma once
#include <cstddef>

constexpr size_t DEMO_MEMORY_NEEDED = 12582912;  // 12 MB in one block

bool Demo_checkMemory(size_t bytes);  // true when the block could NOT be allocated
void Demo_checkCpu();                 // refuses a 386 (exit status 0)
void Demo_printEndText();
