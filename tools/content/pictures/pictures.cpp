// Content_writePictures: renders every picture, reduces each to its own
// palette, and writes the PCX files and the tunnel maps. The pictures are
// independent of each other (except the credit overlays, which take their
// colours from "start.pcx"), so two threads share the work; the result does
// not depend on which thread renders what.
#include "content/content.h"
#include "pcxw.h"
#include "pictures.h"
#include "quant.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

std::vector<Indexed> generatedPictures;

struct PictureJob {
    const char *name;
    std::function<Indexed()> render;
};

static Indexed Reduce(const char *name, const Image &image, QuantOptions options = {})
{
    Indexed out;
    options.wrap = image.width == 256 && image.height == 256;  // every such picture is a tiling texture
    Quant_reduce(image, options, &out);
    out.name = name;
    return out;
}

static std::function<Indexed()> Full(const char *name, Image (*render)())
{
    return [=] { return Reduce(name, render()); };
}

// The stone takes the palette's lower entries; the rest rise from pale gold
// to near-white. The closing scene's credits are drawn in its brightest entry
// and their glow sinks them through these upper ones, so the text stays light
// over the dark stone.
static Indexed HoleStone()
{
    QuantOptions options;
    options.count = HOLE_STONE_COLOURS;
    Indexed out = Reduce("hule2.pcx", Art_renderHoleStone(), options);
    const ColourStop light[] = {{0, Shown8(214, 168, 96)}, {0.5f, Shown8(246, 218, 160)}, {1, Shown8(255, 252, 240)}};
    for (int i = HOLE_STONE_COLOURS; i < 256; i++) {
        Vec3 c = Art_ramp(light, 3, float(i - HOLE_STONE_COLOURS) / (255 - HOLE_STONE_COLOURS));
        for (int k = 0; k < 3; k++)
            out.palette[i * 3 + k] = Quant_paletteByte((&c.x)[k]);
    }
    return out;
}

static void RunJobs(const std::vector<PictureJob> &jobs, std::vector<Indexed> *results)
{
    size_t first = results->size();
    results->resize(first + jobs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            (*results)[first + i] = jobs[i].render();
            (*results)[first + i].name = jobs[i].name;
        }
    };
    std::thread helper(worker);
    worker();
    helper.join();
}

// The four-screens room's textures and the picture its screens show share
// one palette, which leaves entry 0 to the blank screens: the room's world
// then keeps that palette as it is, and the screens, which show "ape.pcx"'s
// indices raw, show the ape in its own colours. The ape's other use, the
// word scene, has it alone and so its colours anyway.
static std::vector<Indexed> Pictures_fourScreensTextures()
{
    static const char *names[] = {"tiles.pcx", "tiles1.pcx", "camoufl2.pcx", "ape.pcx"};
    std::vector<Image> images = {Art_renderTiles(0), Art_renderTiles(1), Art_renderCamouflage(), Art_renderApe()};
    // The room's tiles in dim light, so that the screens are the brightest things in it.
    for (int i = 0; i < 2; i++)
        for (Vec3 &c : images[i].pixels)
            c = c * 0.62f;
    QuantOptions options;
    options.wrap = true;
    options.fixedCount = 1;
    options.fixed[0] = V3(0);  // black: the word scene's clear colour
    std::vector<Indexed> out;
    Quant_reduceShared(images, options, &out);
    // Texels that took entry 0 take the darkest other entry, the nearest to black.
    const uint8_t *pal = out[0].palette;
    int darkest = 1;
    for (int k = 1; k < 256; k++)
        if (pal[k * 3] + pal[k * 3 + 1] + pal[k * 3 + 2] < pal[darkest * 3] + pal[darkest * 3 + 1] + pal[darkest * 3 + 2])
            darkest = k;
    for (size_t i = 0; i < out.size(); i++) {
        out[i].name = names[i];
        for (uint8_t &texel : out[i].pixels)
            texel = texel ? texel : uint8_t(darkest);
    }
    return out;
}

std::vector<Indexed> Pictures_generate()
{
    std::vector<PictureJob> jobs = {
        {"start.pcx", Full("start.pcx", Art_renderStartSun)},
        {"plaque.pcx", Full("plaque.pcx", Art_renderPlaque)},
        {"boi2.pcx", Full("boi2.pcx", Art_renderBoy)},
        {"4screenp.pcx", Full("4screenp.pcx", Art_renderFourScreens)},
        {"bigpizza.pcx", Full("bigpizza.pcx", Art_renderBigPizza)},
        {"chapel.pcx", Full("chapel.pcx", Art_renderChapel)},
        {"theend.pcx", Full("theend.pcx", Art_renderTheEnd)},
        {"hule2.pcx", HoleStone},
        {"hule4.pcx", Full("hule4.pcx", Art_renderHolePlates)},
        {"bokstav.pcx", Full("bokstav.pcx", Art_renderLetters)},
        {"greet.pcx", Full("greet.pcx", Art_renderBrass)},
        {"greetb.pcx", Full("greetb.pcx", Art_renderGlass)},
        {"greett.pcx", Full("greett.pcx", Art_renderGranite)},
        {"pizza.pcx", Full("pizza.pcx", Art_renderPizzaTexture)},
        {"etv.pcx", Art_renderTelevision},
    };
    static const char *multi[] = {"multi1.pcx", "multi2.pcx", "multi3.pcx"};
    for (int i = 0; i < 3; i++)
        jobs.push_back({multi[i], [i] { return Reduce(multi[i], Art_renderMulti(i + 1)); }});
    static const int plasmaNumbers[] = {1, 4, 5, 6, 7};
    static const char *plasma[] = {"plasma1.pcx", "plasma4.pcx", "plasma5.pcx", "plasma6.pcx", "plasma7.pcx"};
    for (int i = 0; i < 5; i++)
        jobs.push_back({plasma[i], [i] { return Reduce(plasma[i], Art_renderPlasma(plasmaNumbers[i])); }});
    static const char *wisdom[] = {"wisdom1.pcx", "wisdom2.pcx", "wisdom3.pcx", "wisdom4.pcx"};
    for (int i = 0; i < 4; i++)
        jobs.push_back({wisdom[i], [i] {
                            // Entry 0 is the colour of the border the ripple leaves.
                            QuantOptions options;
                            options.fixedCount = 1;
                            Image image = Art_renderWisdom(i + 1, &options.fixed[0]);
                            return Reduce(wisdom[i], image, options);
                        }});
    static const char *greet[] = {"greet1.pcx", "greet2.pcx", "greet3.pcx", "greet4.pcx", "greet5.pcx"};
    for (int i = 0; i < 5; i++)
        jobs.push_back({greet[i], [i] { return Art_renderGreeting(i + 1); }});

    std::vector<Indexed> pictures;
    RunJobs(jobs, &pictures);

    // A copy: the push_backs below may move the vector's storage.
    const Indexed start = pictures[0];
    static const char *credits[] = {"code.pcx", "gfx1.pcx", "gfx2.pcx", "music.pcx"};
    for (int i = 0; i < 4; i++) {
        pictures.push_back(Art_renderCredit(i, start));
        pictures.back().name = credits[i];
    }
    for (Indexed &p : Pictures_fourScreensTextures())
        pictures.push_back(p);
    return pictures;
}

static std::vector<uint8_t> MapBytes(const std::vector<uint16_t> &words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(uint8_t(w >> 8));
        bytes.push_back(uint8_t(w));
    }
    return bytes;
}

std::vector<std::string> Art_readLines(const char *name)
{
    std::string path = std::string("content/pictures/") + name;
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "aubade-content: cannot read %s\n", path.c_str());
        exit(1);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Content_writePictures(const std::string &dir)
{
    generatedPictures = Pictures_generate();
    for (const Indexed &p : generatedPictures)
        if (!Content_writeFile(dir + "/" + p.name, Pcxw_encode(p)))
            return false;
    return Content_writeFile(dir + "/tunnel.map", MapBytes(Maps_roundTunnel())) &&
           Content_writeFile(dir + "/longtun.map", MapBytes(Maps_longTunnel())) &&
           Content_writeFile(dir + "/flattun.map", MapBytes(Maps_flatTunnel(0))) &&
           Content_writeFile(dir + "/flattun1.map", MapBytes(Maps_flatTunnel(1)));
}
