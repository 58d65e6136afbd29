// The full-screen 2D effects, each a whole part of the show.
#pragma once

void Multi_run();   // texture-warp multi-screen effect
void Plasma_run();
void Tunnel_run();  // plays the tunnel-object scene inside it
void Wisdom_run();  // plays passages of the word scene between its pictures
