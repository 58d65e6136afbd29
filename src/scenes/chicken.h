// The chicken scene's morph: one object of the scene file is moved vertex by
// vertex into the shape of another, and a third then takes the shape over.
#pragma once
#include "scenes/kit3d/kit3d.h"

#include <cstdint>

struct MorphVertex {
    float x, y, z;     // the target as loaded
    float dx, dy, dz;  // a 140th of the way to the source
};

extern MorphVertex *morphTable;  // one per vertex of the target; null without the scene
// The three objects, taken from the front of the world's list as the scene
// file leaves it (8th, 9th and 10th), before anything else joins the list.
extern KitObject *morphSource, *morphTarget, *morphHeir;

void ChickenScene_prepareMorph();       // the table, from the loaded positions
void ChickenScene_morph(int32_t m);     // the target m 140ths of the way
void ChickenScene_passMorph();          // the heir takes the target's positions
