// "tunnelo.3ds": a ribbed tunnel winding round a closed loop, and inside it
// a tumbling knot ringed by two bands that the camera chases once a loop.
// Every face wears "APE" ("hule2.pcx").
#pragma once
#include "content/scenes/tds_writer.h"

TdsScene Scenes_buildTunnelObject();
// The loop: 26 s at 30 frames a second. The passages show frames 0 to about
// 776, so the show sees the whole chase once, and the first stretch twice.
constexpr int TUNNEL_OBJECT_FRAMES = 780;
constexpr double TUNNEL_OBJECT_RADIUS = 4.0;  // the tunnel wall between ribs, scene units
constexpr double TUNNEL_OBJECT_RIB = 3.4;     // the wall at a rib
