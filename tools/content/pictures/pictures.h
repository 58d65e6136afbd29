// The show's pictures and tunnel maps: one renderer per picture, reduced to
// 256 colours and written as PCX files, and the contact sheet for review.
#pragma once
#include "art.h"
#include "holestone.h"

// Every picture of the archive, in the order they are generated ("start.pcx"
// comes before the credit overlays, which use its palette).
std::vector<Indexed> Pictures_generate();
extern std::vector<Indexed> generatedPictures;  // written by Content_writePictures, read by the sheet
bool Pictures_writeSheet(const std::vector<Indexed> &pictures, const std::string &pngPath);

// The tunnel maps: 64,000 big-endian texel offsets (row x 256 + column), one
// per pixel of the 320 x 200 screen.
std::vector<uint16_t> Maps_roundTunnel();
std::vector<uint16_t> Maps_longTunnel();
std::vector<uint16_t> Maps_flatTunnel(int variant);  // 0: "flattun.map", 1: "flattun1.map"

// 640 x 480 screens.
Image Art_renderPlaque();
Image Art_renderBoy();
Image Art_renderFourScreens();
Image Art_renderBigPizza();
Image Art_renderChapel();
Image Art_renderTheEnd();
// 256 x 256 textures that tile in both directions.
Image Art_renderStart();
Image Art_renderStartSun();       // "start.pcx": the marble round a sun at texel (0, 0)
Image Art_renderMulti(int which);   // 1..3
Image Art_renderPlasma(int which);  // 1, 4..7
Image Art_renderHoleStone();        // "hule2.pcx"
Image Art_renderHolePlates();       // "hule4.pcx"
Image Art_renderLetters();          // "bokstav.pcx"
Image Art_renderApe();
Image Art_renderTiles(int which);   // 0: "tiles.pcx", 1: "tiles1.pcx"
Image Art_renderCamouflage();
Image Art_renderBrass();            // "greet.pcx"
Image Art_renderGlass();            // "greetb.pcx"
Image Art_renderGranite();          // "greett.pcx"
Image Art_renderPizzaTexture();     // "pizza.pcx"
Indexed Art_renderTelevision();     // "etv.pcx": index 215 on one background index
// 320 x 200.
Image Art_renderWisdom(int which, Vec3 *border);  // 1..4; border: the colour of palette entry 0
Indexed Art_renderCredit(int which, const Indexed &start);  // 0..3: code, gfx1, gfx2, music
Indexed Art_renderGreeting(int which);                      // 1..5: 0 = text, 255 = clear

// Shared scenery of the screens and the wisdom pictures.
// A dawn landscape view: width x height, horizon at `horizon` (0..1 from the
// top), sun at (sunX, sunY) in the same units, with `seed` choosing the hills.
Image Art_renderDawnLand(int width, int height, float horizon, float sunX, float sunY, uint32_t seed, bool sea);
// Text lines read from content/pictures/NAME, one per line, empty lines kept.
std::vector<std::string> Art_readLines(const char *name);
