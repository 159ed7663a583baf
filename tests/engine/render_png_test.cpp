/*
 * These tests check the PNG writer from its checksums up to a saved screenshot. The two checksums
 * are compared with published check values and a plain reference loop. Encoded pictures are then
 * read back by a separate decoder and must match byte for byte. The last test draws offscreen,
 * saves the frame to a temporary folder and decodes the file, so drawing, saving and encoding are
 * covered together.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/PngWriter.h"
#include "engine/render/Window.h"
#include "tests/support/PngReader.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using testing_support::DecodeStoredPng;

TEST(RenderPng, KnownChecksums) {
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(PngWriter::Crc32(text, 9), 0xCBF43926u);
    const char* wiki = "Wikipedia";
    EXPECT_EQ(PngWriter::Adler32(reinterpret_cast<const std::uint8_t*>(wiki), 9), 0x11E60398u);
    // Long runs of 0xFF must not overflow the sums.
    std::vector<std::uint8_t> ones(100000, 0xFF);
    // The reference reduces both sums after each byte, so neither can grow past 32 bits. The high
    // half of the result is b and the low half is a.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : ones) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(PngWriter::Adler32(ones.data(), ones.size()), (b << 16) | a);
}

TEST(RenderPng, EncodedPicturesDecodeBackExactly) {
    // Big enough to need several stored blocks.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{300, 200}}) {
        // The largest case holds 300 * 200 * 4 = 240000 bytes, while a stored deflate block
        // carries at most 65535, so it takes at least four.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        // i * 37 alone would repeat every 256 bytes; adding i / 7 breaks that period, so a shifted
        // or repeated block shows up.
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
        int dw = 0, dh = 0;
        std::vector<std::uint8_t> back;
        std::string error;
        ASSERT_TRUE(DecodeStoredPng(PngWriter::Encode(rgba.data(), w, h), dw, dh, back, error)) << error;
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
        EXPECT_EQ(back, rgba);
    }
}

TEST(RenderPng, ScreenshotsOfTheOffscreenRendererAreReadable) {
    Window window;
    ASSERT_TRUE(window.OpenOffscreen(64, 36));
    window.renderer()->BeginFrame({0, 0.5f, 1, 1});
    window.renderer()->FillRect({0, 0, 32, 36}, {1, 0, 0, 1});
    window.renderer()->EndFrame();
    const testing_support::TempDir dir;
    const std::filesystem::path file = dir / "screenshot.png";
    ASSERT_TRUE(window.renderer()->SaveScreenshot(file.string()));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(DecodeStoredPng(png, w, h, rgba, error)) << error;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 36);
    // Byte offsets of two pixels in row 10: column 5 lies in the red half (645 * 4 = 2580), column
    // 50 in the background (690 * 4 = 2760).
    const std::size_t left = (10 * 64 + 5) * 4, right = (10 * 64 + 50) * 4;
    EXPECT_EQ((std::vector<int>{rgba[left], rgba[left + 1], rgba[left + 2], rgba[left + 3]}),
              (std::vector<int>{255, 0, 0, 255}));
    // The background's green of 0.5 is 127.5 in bytes and is expected rounded up to 128.
    EXPECT_EQ((std::vector<int>{rgba[right], rgba[right + 1], rgba[right + 2]}),
              (std::vector<int>{0, 128, 255}));
    EXPECT_FALSE(window.renderer()->SaveScreenshot("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace engine
