#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A small PNG encoder for screenshots: 8-bit RGBA, no filtering, zlib stream of stored
// (uncompressed) deflate blocks. Any PNG reader opens it; size is not a concern for screenshots.
class PngWriter {
public:
    // `rgba` holds width * height * 4 bytes, rows from the top.
    static std::vector<std::uint8_t> Encode(const std::uint8_t* rgba, int width, int height);
    // False (and an error line naming the file) when it cannot be written.
    static bool Write(const std::string& path, const std::uint8_t* rgba, int width, int height);

    static std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
    static std::uint32_t Adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);
};

}  // namespace engine
