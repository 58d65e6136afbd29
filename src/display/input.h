// The keystroke test shared by the entry and every part that a key cuts short.
#pragma once

bool Input_keyWaiting();  // DOS INT 21h function 0Bh; never removes the keystroke
