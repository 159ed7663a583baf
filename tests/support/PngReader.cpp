/*
 * Decodes a PNG held in memory and names the first check that fails in error. It walks the chunks,
 * joins the image data, unpacks the stored blocks, then strips the filter byte from each row. On
 * failure, width and height may already be set, so use them only after a true result.
 */
#include "tests/support/PngReader.h"

#include <algorithm>

#include "engine/render/PngWriter.h"

namespace testing_support {

namespace {
std::uint32_t BigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

bool DecodeStoredPng(const std::vector<std::uint8_t>& png, int& width, int& height,
                     std::vector<std::uint8_t>& rgba, std::string& error) {
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, png.begin()))
        return error = "signature", false;
    std::vector<std::uint8_t> zlib;
    bool ended = false;
    // A chunk has 12 bytes besides its data: length, type and CRC, four each.
    for (std::size_t at = 8; at + 12 <= png.size() && !ended;) {
        const std::uint32_t length = BigEndian(&png[at]);
        if (at + 12 + length > png.size()) return error = "truncated chunk", false;
        const std::string type(png.begin() + static_cast<long>(at) + 4,
                               png.begin() + static_cast<long>(at) + 8);
        const std::uint8_t* data = &png[at + 8];
        // The CRC covers the type and the data but not the length, hence 4 + length from the type
        // on.
        if (engine::PngWriter::Crc32(&png[at + 4], 4 + length) != BigEndian(data + length))
            return error = "crc " + type, false;
        if (type == "IHDR") {
            width = static_cast<int>(BigEndian(data));
            height = static_cast<int>(BigEndian(data + 4));
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) return error = "header", false;
        } else if (type == "IDAT") {
            // The compressed stream may be split over several chunks, so it is joined before being
            // read.
            zlib.insert(zlib.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended) return error = "no IEND", false;
    // The two header bytes, read as one number, must divide by 31: 0x78 0x01 is 30721, or 31 *
    // 991.
    if (zlib.size() < 6 || (zlib[0] * 256 + zlib[1]) % 31 != 0 || (zlib[0] & 0x0F) != 8)
        return error = "zlib", false;
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > zlib.size()) return error = "deflate", false;
        last = zlib[at] & 1;
        // The bits above the last-block flag must be zero, which means a stored block.
        if ((zlib[at] >> 1) != 0) return error = "not stored", false;
        const unsigned len = zlib[at + 1] | (zlib[at + 2] << 8);
        const unsigned nlen = zlib[at + 3] | (zlib[at + 4] << 8);
        // The second length is the first with its bits inverted: 5 pairs with 65530.
        if ((len ^ 0xFFFF) != nlen) return error = "block length", false;
        raw.insert(raw.end(), zlib.begin() + static_cast<long>(at) + 5,
                   zlib.begin() + static_cast<long>(at + 5 + len));
        at += 5 + len;
    }
    if (engine::PngWriter::Adler32(raw.data(), raw.size()) != BigEndian(&zlib[at])) return error = "adler", false;
    // Each row starts with a filter byte, so 400 pixels take 1601 bytes.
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

}  // namespace testing_support
