// Triangle rasterizer: camera-space triangles clipped against the near plane
// and the view, projected, and filled with perspective-correct texels and a
// depth test. Pixel centres sit at (x + 0.5, y + 0.5); vertices are snapped
// to 1/16 pixel; a pixel is drawn when its centre lies inside the triangle
// or on a top or left edge, so triangles sharing an edge never leave a gap
// between them and never both draw one pixel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

static constexpr int RAST_WIDTH = 320;   // pixels
static constexpr int RAST_HEIGHT = 200;  // pixels
static constexpr float RAST_NEAR = 0.1f; // world units in front of the eye

struct KitRaster {
    int x0, x1, y0, y1;        // viewport, inclusive pixel bounds
    int pitch;                 // bytes per row of the frame buffer
    std::vector<float> depth;  // 1 / z per pixel of 320 x 200, 0 = empty
};

// Camera space: x right, y up, z forward (away from the eye).
struct RastVertex {
    float x, y, z;
    float u, v;  // texels: column, row
};

struct RastView {
    float focalX, focalY;    // pixels per unit of x / z and y / z
    float centreX, centreY;  // pixel position of the view axis
};

// A camera-space vertex projected once for every face that shares it.
struct RastPoint {
    float x, y;        // pixels, snapped
    float iz, uz, vz;  // 1 / z, u / z, v / z: linear across the screen
    unsigned outside;  // a bit per clipping plane the vertex lies outside; RAST_UNUSABLE
};

static constexpr unsigned RAST_UNUSABLE = 1u << 5;  // a coordinate that is not finite

void Rast_clearDepth(KitRaster *r);
RastView Rast_view(const KitRaster *r, float fovDegrees, float aspect);
// Draws one triangle, counter-clockwise as seen from its front; back faces and
// triangles with non-finite coordinates are skipped. texture: 256 x 256
// indices, or null to fill with flat.
void Rast_drawTriangle(KitRaster *r, const RastView &view, uint8_t *buffer, const RastVertex tri[3],
                       const uint8_t *texture, uint8_t flat);
// Projects count vertices once for every face that shares them; returns the
// outside bits they all have (not 0: no face of them can show).
unsigned Rast_projectAll(const KitRaster *r, const RastView &view, const RastVertex *vertices, RastPoint *points,
                         size_t count);
// The same with the corners already projected by Rast_projectAll: a triangle
// wholly inside the view is filled at once, others are clipped first.
void Rast_drawProjected(KitRaster *r, const RastView &view, uint8_t *buffer, const RastVertex *corners[3],
                        const RastPoint *points[3], const uint8_t *texture, uint8_t flat);
