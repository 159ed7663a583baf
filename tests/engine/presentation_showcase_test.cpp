// The showcase scene through the real executable: --screenshot writes a 1280x720 picture of the
// world (tiles, sprites rotated, mirrored, tinted, particles) under the UI (a label with an
// inline sprite, a button and a slider), and known pixels have known colours.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/PngReader.h"
#include "tests/support/RunGame.h"

using namespace testing_support;

namespace {

// Channels are int rather than bytes, so a failed probe prints them as numbers; a byte type would
// stream as a character.
struct Rgb {
    int r, g, b;
};

class ShowcaseScreenshot : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so At is not reached with an empty or
    // undecoded buffer.
    void SetUp() override {
        const auto png = dir / "showcase.png";
        const GameRun run = RunTrickstep({"--headless", "--data-dir", (dir / "data").string(), "--scene",
                                          "Showcase", "--frames", "30", "--screenshot", png.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string bytes = ReadFile(png);
        std::string error;
        ASSERT_TRUE(DecodeStoredPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), width, height, rgba, error))
            << error;
    }

    // Rows are stored top to bottom with four bytes a pixel, and alpha is dropped. With a width of
    // 1280, (20, 20) starts at byte (20 * 1280 + 20) * 4 = 102480. There is no bounds check, so
    // callers keep x and y inside the picture.
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    TempDir dir;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

TEST_F(ShowcaseScreenshot, IsAFullPictureWithKnownColours) {
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    std::set<int> colours;
    for (int y = 0; y < height; y += 8) {
        for (int x = 0; x < width; x += 8) {
            const Rgb c = At(x, y);
            // Each channel is cut to 16 steps and the three are packed into one int, so near-equal
            // shades count once: (255, 128, 0) becomes 15, 8, 0, which packs to 0xF80.
            colours.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
        }
    }
    EXPECT_GT(colours.size(), 40u) << "not a blank or flat picture";

    struct Probe {
        const char* what;
        int x, y;
        bool (*fits)(const Rgb&);
    };
    // Each test is a range, not an exact colour, so small shading changes pass. The coordinates
    // depend on the scene's layout, so moving an element means moving its probe.
    const Probe probes[] = {
        {"sky, top left", 20, 20, [](const Rgb& c) { return c.b > 200 && c.b > c.r + 40; }},
        {"ground tile", 1100, 650, [](const Rgb& c) { return c.b > c.r && c.r < 140; }},
        {"spike", 802, 488, [](const Rgb& c) { return c.r > 180 && c.b < 110; }},
        {"UI panel", 190, 700, [](const Rgb& c) { return c.r < 70 && c.g < 80 && c.b < 110; }},
        {"PLAY button", 520, 640, [](const Rgb& c) { return c.r > 220 && c.g > 120 && c.g < 200 && c.b < 80; }},
        {"slider fill", 230, 650, [](const Rgb& c) { return c.g > 150 && c.b > 140 && c.r < 100; }},
        {"slider handle", 365, 656, [](const Rgb& c) { return c.r > 230 && c.g > 230 && c.b > 230; }},
        {"inline coin in the label", 335, 547, [](const Rgb& c) { return c.r > 200 && c.g > 140 && c.b < 100; }},
    };
    for (const auto& p : probes) {
        const Rgb c = At(p.x, p.y);
        EXPECT_TRUE(p.fits(c)) << p.what << " at (" << p.x << ", " << p.y << ") is " << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace
