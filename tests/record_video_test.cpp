// The recorder's video: its options and which frame it shows at each instant.
#include "sys/clock.h"
#include "record.h"

#include <gtest/gtest.h>

TEST(RecordVideo, SizeAndRateOptions)
{
    struct Case {
        const char *text;
        bool ok;
        int width, height;
    } sizes[] = {
        {"1440x1080", true, 1440, 1080}, {"640x480", true, 640, 480}, {"16x16", true, 16, 16},
        {"1441x1080", false, 0, 0}, {"640x481", false, 0, 0}, {"8x8", false, 0, 0}, {"99999x480", false, 0, 0},
        {"640x", false, 0, 0}, {"x480", false, 0, 0}, {"640x480x2", false, 0, 0}, {"640*480", false, 0, 0},
        {"", false, 0, 0}, {"-640x480", false, 0, 0}, {"640x480 ", false, 0, 0},
    };
    for (const Case &c : sizes) {
        VideoFormat f = VIDEO_DEFAULT;
        EXPECT_EQ(Video_parseSize(c.text, &f), c.ok) << c.text;
        EXPECT_EQ(f.width, c.ok ? c.width : VIDEO_DEFAULT.width) << c.text;
        EXPECT_EQ(f.height, c.ok ? c.height : VIDEO_DEFAULT.height) << c.text;
    }
    struct Rate {
        const char *text;
        bool ok;
        int fps;
    } rates[] = {{"60", true, 60}, {"70", true, 70}, {"35", false, 0}, {"60.0", false, 0}, {"", false, 0}, {"070", false, 0}};
    for (const Rate &r : rates) {
        VideoFormat f = VIDEO_DEFAULT;
        EXPECT_EQ(Video_parseFps(r.text, &f), r.ok) << r.text;
        EXPECT_EQ(f.fps, r.ok ? r.fps : VIDEO_DEFAULT.fps) << r.text;
    }
    EXPECT_EQ(VIDEO_DEFAULT.width * 3, VIDEO_DEFAULT.height * 4);
}

// The display presents frame n at the start of its n-th seventieth of a
// second; the recorder writes, whenever a frame is presented, the one held
// before it for every video instant it covered. Each video frame must then
// be the last frame presented at or before its instant.
TEST(RecordVideo, EachVideoFrameIsTheOneOnScreenAtItsInstant)
{
    for (int fps : {60, 70}) {
        std::vector<int> shown;  // presented frame number per video frame; 0 is the black start
        int held = 0;
        for (int n = 1; n <= 700; n++) {
            int64_t at = int64_t(n) * CLOCK_RATE / 70;
            while (int64_t(shown.size()) < Video_framesBefore(at, fps))
                shown.push_back(held);
            held = n;
        }
        ASSERT_GE(shown.size(), size_t(fps * 9));
        for (size_t k = 0; k < shown.size(); k++) {
            // The last n with n * CLOCK_RATE / 70 (rounded down) <= k * CLOCK_RATE / fps.
            int expected = 0;
            while (int64_t(expected + 1) * CLOCK_RATE / 70 * fps <= int64_t(k) * CLOCK_RATE)
                expected++;
            ASSERT_EQ(shown[k], expected) << fps << " fps, video frame " << k;
        }
        if (fps == 70) {
            for (size_t k = 0; k < shown.size(); k++)
                ASSERT_EQ(shown[k], int(k));  // at the display's own rate, every frame once
        }
    }
    EXPECT_EQ(Video_framesBefore(0, 60), 0);
    EXPECT_EQ(Video_framesBefore(1, 60), 1);
    EXPECT_EQ(Video_framesBefore(CLOCK_RATE, 60), 60);
    EXPECT_EQ(Video_framesBefore(CLOCK_RATE + 1, 60), 61);
}
