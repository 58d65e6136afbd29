// Library chatter: what SDL, ALSA, PulseAudio or Wayland would print on the
// terminal goes to the trace when it is on, and nowhere otherwise. The
// program's own lines are not touched.
#pragma once

void Chatter_init();     // takes over SDL's log and ALSA's error handler
void Chatter_hush();     // from here to Chatter_release, stderr belongs to the libraries
void Chatter_release();  // hands their lines to the trace; calls may nest
