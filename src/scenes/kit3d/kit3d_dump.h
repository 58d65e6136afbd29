// What the 3ds-dump tool prints: a scene as the kit reads it, one item per
// line, numbers with four decimals.
//   object NAME VERTICES FACES      every object in list order, placeholders included
//   material NAME                   every material name the faces use, first use first
// and with a time T (frames):
//   v NAME INDEX X Y Z              every vertex in world space at T
//   camera PX PY PZ TX TY TZ ROLL FOV   position, target, roll and fov in degrees at T
#pragma once
#include <cstdio>

// 0, or 1 after printing the reason to stderr.
int Kit_dumpScene(const char *path, bool atTime, float t, FILE *out);
