// "word.3ds": the word DAWN in chunky extruded block letters, swaying slowly
// to and fro before a camera that drifts a little. One material, "APE",
// whose picture lends every way a face looks its own light.
// Only the outside of each letter is built: a cube face between two filled
// cells would never be seen.
#include "content/content.h"
#include "content/scenes/meshes.h"
#include "content/scenes/scenes.h"
#include "content/scenes/tracks.h"

#include <cmath>

static constexpr double TURN = 2 * M_PI;
static constexpr int WORD_FRAMES = 150;  // the loop: 10 s at 15 keyframer frames a second
static constexpr int KEY_STEP = 15;
static constexpr int GLYPH = 5, LETTERS = 4, GAP = 1;
static constexpr int COLUMNS = LETTERS * GLYPH + (LETTERS - 1) * GAP;
static constexpr double DEPTH = 0.9;  // half the letters' thickness, in cells: deep enough that their sides show

static const char *const WORD_GLYPHS[LETTERS][GLYPH] = {
    {"XXXX.", "X...X", "X...X", "X...X", "XXXX."},
    {".XXX.", "X...X", "XXXXX", "X...X", "X...X"},
    {"X...X", "X...X", "X.X.X", "XX.XX", "X...X"},
    {"X...X", "XX..X", "X.X.X", "X..XX", "X...X"},
};

// Cell (column, row) of the whole word, row 0 at the top; outside is empty.
static bool Word_filled(int column, int row)
{
    if (column < 0 || column >= COLUMNS || row < 0 || row >= GLYPH)
        return false;
    int letter = column / (GLYPH + GAP), x = column % (GLYPH + GAP);
    return x < GLYPH && WORD_GLYPHS[letter][row][x] == 'X';
}

struct Vec {
    double x, y, z;
};

// Where each way a face looks goes in "APE": the texture is unshaded, so
// the letters are lit by choosing for each face a patch of the ape's picture
// as bright as the light it would catch from the upper left. Texel columns
// and rows, the first corner at the word's left (or a side's front) and top.
struct WordPatch {
    double column0, row0, column1, row1;
};
static constexpr WordPatch WORD_FRONT = {.column0 = 90, .row0 = 160, .column1 = 170, .row1 = 176};  // the muzzle, lit from the left
static constexpr WordPatch WORD_TOP = {.column0 = 96, .row0 = 160, .column1 = 100, .row1 = 163};   // its brightest corner
static constexpr WordPatch WORD_LEFT = {.column0 = 106, .row0 = 66, .column1 = 112, .row1 = 82};    // the brow's fur, half lit
static constexpr WordPatch WORD_RIGHT = {.column0 = 172, .row0 = 62, .column1 = 178, .row1 = 80};   // the fur in shade
static constexpr WordPatch WORD_BOTTOM = {.column0 = 186, .row0 = 164, .column1 = 190, .row1 = 170}; // the shadow under the cheek

// A unit-cell face: corner + s * across + t * up, seen from the side
// across x up points to. Front and back spread their patch once over the
// whole word; a side spreads its patch along the letter's edge and across
// the depth.
static void Word_face(TdsMesh *m, const WordPatch &patch, Vec corner, Vec across, Vec up)
{
    Mesh_addGrid(m, 1, 1, false, [&](int s, int t) {
        Vec p = {corner.x + s * across.x + t * up.x, corner.y + s * across.y + t * up.y,
                 corner.z + s * across.z + t * up.z};
        double along = (p.x + COLUMNS / 2.0) / COLUMNS, down = (GLYPH / 2.0 - p.z) / GLYPH;
        if (across.x == 0 && up.x == 0)
            along = (p.y + DEPTH) / (2 * DEPTH);  // a left or right side: across it the depth
        else if (across.z == 0 && up.z == 0)
            down = (p.y + DEPTH) / (2 * DEPTH);  // a top or bottom: down it the depth
        double column = patch.column0 + (patch.column1 - patch.column0) * along;
        double row = patch.row0 + (patch.row1 - patch.row0) * down;
        return MeshPoint{p.x, p.y, p.z, column / 256, 1 - row / 256};
    });
}

static TdsMesh Word_mesh()
{
    TdsMesh m;
    m.name = "WORD";
    const double left = -COLUMNS / 2.0, top = GLYPH / 2.0, d = DEPTH;
    for (int row = 0; row < GLYPH; row++)
        for (int column = 0; column < COLUMNS; column++) {
            if (!Word_filled(column, row))
                continue;
            double x0 = left + column, x1 = x0 + 1, z1 = top - row, z0 = z1 - 1;
            Word_face(&m, WORD_FRONT, {x0, -d, z0}, {1, 0, 0}, {0, 0, 1});  // front, toward the camera
            Word_face(&m, WORD_FRONT, {x0, d, z0}, {0, 0, 1}, {1, 0, 0});   // back
            if (!Word_filled(column - 1, row))
                Word_face(&m, WORD_LEFT, {x0, -d, z0}, {0, 0, 1}, {0, 2 * d, 0});
            if (!Word_filled(column + 1, row))
                Word_face(&m, WORD_RIGHT, {x1, -d, z0}, {0, 2 * d, 0}, {0, 0, 1});
            if (!Word_filled(column, row + 1))
                Word_face(&m, WORD_BOTTOM, {x0, -d, z0}, {0, 2 * d, 0}, {1, 0, 0});
            if (!Word_filled(column, row - 1))
                Word_face(&m, WORD_TOP, {x0, -d, z1}, {1, 0, 0}, {0, 2 * d, 0});
        }
    Mesh_assignMaterial(&m, "APE");
    return m;
}

// The camera sits in front of the word (toward -y), drifting a little.
static void Word_eye(double p, float out[3])
{
    out[0] = float(3 * std::sin(TURN * p));
    out[1] = float(-30 + 3 * std::cos(TURN * p));
    out[2] = float(2 * std::sin(2 * TURN * p));
}

bool Scenes_writeWord(const std::string &dir)
{
    TdsScene s;
    s.frames = WORD_FRAMES;
    const int F = WORD_FRAMES;
    s.meshes = {Word_mesh()};

    // The word swings to each side in turn and nods a little, twice as fast.
    TdsNode word;
    word.id = 0;
    word.name = "WORD";
    word.position = {{0, {0, 0, 0}}};
    word.scale = {{0, {1, 1, 1}}};
    word.rotation = Track_sampleTurn(F, KEY_STEP, [](double p) {
        return Track_combine(Track_turnAbout(0, 0, 1, 0.4 * std::sin(TURN * p)),
                             Track_turnAbout(1, 0, 0, 0.12 * std::sin(2 * TURN * p)));
    });

    TdsNode camera;
    camera.type = TDS_NODE_CAMERA;
    camera.id = 1;
    camera.name = "Camera01";
    camera.position = Track_sampleVector(F, KEY_STEP, Word_eye);
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = 2;
    target.name = "Camera01";
    target.position = {{0, {0, 0, 0}}};
    float eye[3];
    Word_eye(0, eye);
    s.cameras = {{"Camera01", {eye[0], eye[1], eye[2]}, {0, 0, 0}, 0, 45}};
    s.nodes = {word, camera, target};
    return Content_writeFile(dir + "/word.3ds", TdsWriter_build(s));
}
