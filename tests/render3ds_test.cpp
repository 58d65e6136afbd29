// 3ds-render: the preview of a scene file with the test texture, its timing
// line, and one clear line with a defined status for every bad argument.
#include "preview.h"
#include "testing.h"

#include <gtest/gtest.h>

static const std::string tool = AUBADE_BUILD_DIR "/3ds-render";
// The scene comes from the build's content output, so the build must run before these tests.
static const std::string scene = AUBADE_BUILD_DIR "/content-out/tunnelo.3ds";

// The test texture compiles to itself: every drawn pixel is one of its texels.
TEST(Render3ds, DrawnPixelsAreTestTexels)
{
    std::string bytes = Test_readFile(scene);
    PreviewScene s = {};
    std::string error;
    ASSERT_EQ(Preview_load(&s, (const uint8_t *)bytes.data(), bytes.size(), &error), 0) << error;
    // Marks each palette index that the 256 by 256 test texture uses.
    bool texel[256] = {};
    for (int r = 0; r < 256; r++)
        for (int c = 0; c < 256; c++)
            texel[Preview_testTexel(r, c)] = true;
    std::vector<uint8_t> frame(PREVIEW_WIDTH * PREVIEW_HEIGHT);
    // Renders the scene at time 100 into a PREVIEW_WIDTH by PREVIEW_HEIGHT frame of palette
    // indices.
    Preview_render(&s, 100, frame.data());
    int drawn = 0;
    for (uint8_t p : frame) {
        drawn += p != 0;
        // Zero is treated as background; any other pixel must be one of the test texture's texels.
        ASSERT_TRUE(p == 0 || texel[p]) << int(p);
    }
    // More than half the frame must be drawn, so an almost empty render cannot pass.
    EXPECT_GT(drawn, PREVIEW_WIDTH * PREVIEW_HEIGHT / 2);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(s.world->palette[3 * i], i / 4) << i;  // the grey ramp, kept
    Preview_free(&s);
}

TEST(Render3ds, FramesAreTimedAndTheLastWritten)
{
    ScratchDir dir;
    // The tool runs in the scratch directory: scene, time 100, output out.png, and three timed
    // frames.
    ChildResult r = Test_runCommand({tool, scene, "100", "out.png", "--frames", "3"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("ms_per_frame ", 0), 0u) << r.out;
    // Bytes 1 to 3 of a PNG file's signature are the letters "PNG".
    EXPECT_EQ(Test_readFile(dir.file("out.png")).substr(1, 3), "PNG");
}

TEST(Render3ds, BadArgumentsSayWhatAndLeaveNothing)
{
    ScratchDir dir;
    Test_writeFile(dir.file("junk.3ds"), "not a scene at all");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *says;
    } cases[] = {
        {.args = {}, .status = 2, .says = "usage"},
        {.args = {scene, "100"}, .status = 2, .says = "usage"},
        {.args = {scene, "soon", "out.png"}, .status = 2, .says = "time"},
        {.args = {scene, "-1", "out.png"}, .status = 2, .says = "time"},
        {.args = {scene, "nan", "out.png"}, .status = 2, .says = "time"},
        {.args = {scene, "1", "out.png", "--frames", "0"}, .status = 2, .says = "--frames"},
        {.args = {scene, "1", "out.png", "--frames", "2x"}, .status = 2, .says = "--frames"},
        {.args = {scene, "1", "out.png", "--fast", "2"}, .status = 2, .says = "unknown option"},
        {.args = {dir.file("missing.3ds"), "1", "out.png"}, .status = 1, .says = "cannot read"},
        {.args = {dir.file("junk.3ds"), "1", "out.png"}, .status = 1, .says = "junk.3ds"},
        {.args = {scene, "1", dir.file("no/such/dir.png")}, .status = 1, .says = "cannot write"},
    };
    // Each failure must print nothing on stdout and a message on stderr containing the expected
    // words. It must leave the scratch directory holding only junk.3ds, so no out.png is created,
    // not even a partial one.
    for (const Case &c : cases) {
        std::vector<std::string> argv = {tool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildResult r = Test_runCommand(argv, dir.path);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.list(), std::vector<std::string>{"junk.3ds"}) << c.says;
    }
}
