// What other generators need to know of "hule2.pcx", the dark ashlar.
#pragma once

// The gilded boss: its middle (texel column, row) and radius, lit from the
// upper left; the tunnel-object scene maps its knot onto it.
constexpr float HOLE_STONE_BOSS_X = 236, HOLE_STONE_BOSS_Y = 64, HOLE_STONE_BOSS_R = 17;
// Palette entries the stone uses; the rest rise to near-white for text.
constexpr int HOLE_STONE_COLOURS = 96;
