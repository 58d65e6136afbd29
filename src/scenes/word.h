// The word scene's passages, played by the wisdom sequence between its pictures.
#pragma once

// One passage from animation time start: fade-in, a hold while the time is
// at most 2 * (end - start) - 40, fade-out. A waiting key ends it undrawn.
void WordScene_play(float start, float end);
