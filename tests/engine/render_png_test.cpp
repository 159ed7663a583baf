#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/PngWriter.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

std::uint32_t BigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A reader for exactly what a PNG decoder must check in our files: signature, chunk CRCs, the
// header, the zlib stream (stored blocks, Adler-32) and unfiltered rows.
bool DecodeStoredPng(const std::vector<std::uint8_t>& png, int& width, int& height,
                     std::vector<std::uint8_t>& rgba, std::string& error) {
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, png.begin()))
        return error = "signature", false;
    std::vector<std::uint8_t> zlib;
    bool ended = false;
    for (std::size_t at = 8; at + 12 <= png.size() && !ended;) {
        const std::uint32_t length = BigEndian(&png[at]);
        if (at + 12 + length > png.size()) return error = "truncated chunk", false;
        const std::string type(png.begin() + static_cast<long>(at) + 4,
                               png.begin() + static_cast<long>(at) + 8);
        const std::uint8_t* data = &png[at + 8];
        if (PngWriter::Crc32(&png[at + 4], 4 + length) != BigEndian(data + length))
            return error = "crc " + type, false;
        if (type == "IHDR") {
            width = static_cast<int>(BigEndian(data));
            height = static_cast<int>(BigEndian(data + 4));
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) return error = "header", false;
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended) return error = "no IEND", false;
    if (zlib.size() < 6 || (zlib[0] * 256 + zlib[1]) % 31 != 0 || (zlib[0] & 0x0F) != 8)
        return error = "zlib", false;
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > zlib.size()) return error = "deflate", false;
        last = zlib[at] & 1;
        if ((zlib[at] >> 1) != 0) return error = "not stored", false;
        const unsigned len = zlib[at + 1] | (zlib[at + 2] << 8);
        const unsigned nlen = zlib[at + 3] | (zlib[at + 4] << 8);
        if ((len ^ 0xFFFF) != nlen) return error = "block length", false;
        raw.insert(raw.end(), zlib.begin() + static_cast<long>(at) + 5,
                   zlib.begin() + static_cast<long>(at + 5 + len));
        at += 5 + len;
    }
    if (PngWriter::Adler32(raw.data(), raw.size()) != BigEndian(&zlib[at])) return error = "adler", false;
    const std::size_t row = static_cast<std::size_t>(width) * 4 + 1;
    if (raw.size() != row * static_cast<std::size_t>(height)) return error = "size", false;
    rgba.clear();
    for (int y = 0; y < height; ++y) {
        if (raw[y * row] != 0) return error = "filter", false;
        rgba.insert(rgba.end(), raw.begin() + static_cast<long>(y * row + 1),
                    raw.begin() + static_cast<long>((y + 1) * row));
    }
    return true;
}

TEST(RenderPng, KnownChecksums) {
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(PngWriter::Crc32(text, 9), 0xCBF43926u);
    const char* wiki = "Wikipedia";
    EXPECT_EQ(PngWriter::Adler32(reinterpret_cast<const std::uint8_t*>(wiki), 9), 0x11E60398u);
    // Long runs of 0xFF must not overflow the sums.
    std::vector<std::uint8_t> ones(100000, 0xFF);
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
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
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
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "trickstep_render_png_test.png";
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
    const std::size_t left = (10 * 64 + 5) * 4, right = (10 * 64 + 50) * 4;
    EXPECT_EQ((std::vector<int>{rgba[left], rgba[left + 1], rgba[left + 2], rgba[left + 3]}),
              (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{rgba[right], rgba[right + 1], rgba[right + 2]}),
              (std::vector<int>{0, 128, 255}));
    std::filesystem::remove(file);
    EXPECT_FALSE(window.renderer()->SaveScreenshot("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace engine
