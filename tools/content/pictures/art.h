// What every picture renderer shares: a small vector type used for points and
// colours alike, float images, and the colour helpers of the show's one look
// (a dawn: indigo night, rose, amber and gold light, mist).
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Vec3 {
    float x, y, z;
};

inline Vec3 V3(float x, float y, float z) { return {x, y, z}; }
inline Vec3 V3(float v) { return {v, v, v}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) { return a * (1.0f / std::max(Length(a), 1e-20f)); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
inline float Saturate(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Smooth(float e0, float e1, float v)
{
    float t = Saturate((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float Fract(float v) { return v - std::floor(v); }

// A colour from 0..255 display components, as painters name them, in linear light.
inline Vec3 Rgb8(int r, int g, int b)
{
    return {std::pow(r / 255.0f, 2.2f), std::pow(g / 255.0f, 2.2f), std::pow(b / 255.0f, 2.2f)};
}

// A display colour 0..255, for painting over an image that is already displayable.
inline Vec3 Shown8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// Linear light to display values, with a soft shoulder so highlights roll off.
Vec3 Art_display(Vec3 linear);
// A gradient through colour stops at positions 0..1 (stops sorted by position).
struct ColourStop {
    float at;
    Vec3 colour;
};
Vec3 Art_ramp(const ColourStop *stops, int count, float t);
// The dawn sky seen at elevation e (-1 below the horizon .. 1 overhead) and
// angular distance d from the sun (radians), in linear light.
Vec3 Art_dawnSky(float e, float d);

// A float image of display colours 0..1, row-major.
struct Image {
    int width = 0, height = 0;
    std::vector<Vec3> pixels;
};
Image Image_make(int width, int height, Vec3 fill = {0, 0, 0});
inline Vec3 &Image_at(Image &im, int x, int y) { return im.pixels[size_t(y) * im.width + x]; }
// A coverage mask 0..1 (type, shapes), row-major.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> values;
};
Mask Mask_make(int width, int height);
float Mask_sample(const Mask &m, float x, float y);  // bilinear, 0 outside
// Fills every pixel from fn(x, y) with 2 x 2 samples at pixel centres offsets.
template <typename Fn> void Image_fillSupersampled(Image &im, Fn fn)
{
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++) {
            Vec3 sum = fn(x + 0.25f, y + 0.25f) + fn(x + 0.75f, y + 0.25f) + fn(x + 0.25f, y + 0.75f) +
                       fn(x + 0.75f, y + 0.75f);
            Image_at(im, x, y) = sum * 0.25f;
        }
}

// A 256-colour picture as it is written to the archive.
struct Indexed {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t palette[768] = {};  // 256 x (r, g, b), 0..255
};

// The surface normal of a height field h(x, y) (z up, heights in pixels).
template <typename Fn> Vec3 Art_reliefNormal(Fn h, float x, float y, float e = 0.5f)
{
    float dx = h(x + e, y) - h(x - e, y), dy = h(x, y + e) - h(x, y - e);
    return Normalize(V3(-dx / (2 * e), -dy / (2 * e), 1));
}
// Lighting of a relief under the show's light: a low warm sun from the upper
// left and a cool sky fill. Returns linear light.
Vec3 Art_lightRelief(Vec3 normal, Vec3 albedo, float shininess, float specular);
