// "chicke82.3ds": a white hen and a brown hen, each with comb, beak, wattle,
// eyes, wings, tail and legs, pecking round a giant pizza inside a round hall
// whose wall shows the frame before, under a rippling lid, with pizza slices
// flying round. The white hen turns into an egg over the morph, and the
// brown one takes the egg's shape after it. The morph wants, counted from the
// front of the kit's object list (the file's meshes in reverse): the egg 8th,
// the chicken 9th and the second chicken 10th, the two chickens of equal
// vertex counts and the egg of at least as many.
#pragma once
#include "content/scenes/tds_writer.h"

TdsScene Scenes_buildChicken();
constexpr int CHICKEN_FRAMES = 760;         // longer than the playback: no jump on screen
constexpr int CHICKEN_MESHES = 10;
constexpr int CHICKEN_SOURCE_MESH = 2;     // file order: egg, chicken, second chicken
constexpr int CHICKEN_TARGET_MESH = 1;
constexpr int CHICKEN_HEIR_MESH = 0;
constexpr float CHICKEN_HALL = 14;         // radius of the hall's wall
constexpr float CHICKEN_HEIGHT = 10;       // floor at 0, lid here
