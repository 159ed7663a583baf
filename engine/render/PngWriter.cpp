/*
 * Builds a complete PNG in memory from RGBA rows and saves it to disk. Encode puts a filter byte
 * before each row, wraps the rows in a zlib stream of stored blocks that ends in an Adler-32 sum,
 * and places that stream between a header chunk and an end chunk, each framed with its length and
 * CRC-32. Write rejects empty sizes and opens the file only after encoding; Encode itself does not
 * check its dimensions.
 */
#include "engine/render/PngWriter.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A stored block gives its length in 16 bits, so longer data has to be split.
constexpr std::size_t MAX_STORED_BLOCK = 65535;

// The CRC of each byte value for the reflected CRC-32 polynomial. The language runs a local
// static's initialiser once, even when threads race to the first call.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Big-endian, the byte order of PNG's integers and of zlib's closing checksum.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The length counts the data alone, while the CRC covers type and data but not the length.
// `typeAt` is an index because the inserts may move the buffer.
void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, PngWriter::Crc32(out.data() + typeAt, 4 + data.size()));
}

}  // namespace

// The inversions on entry and exit cancel between calls, so an earlier result passed as `crc`
// continues the sum over the next piece.
std::uint32_t PngWriter::Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The low half is the sum of the bytes and the high half the sum of those sums, both modulo 65521.
// From the default 1, the single byte 5 gives a = 6 and b = 6, so 0x00060006.
std::uint32_t PngWriter::Adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler) {
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    // 5552 bytes is the longest run before the sums can overflow 32 bits.
    while (size > 0) {
        const std::size_t run = size < 5552 ? size : 5552;
        for (std::size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data += run;
        size -= run;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> PngWriter::Encode(const std::uint8_t* rgba, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 + 1;
    std::vector<std::uint8_t> raw;
    raw.reserve(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type None
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
        raw.insert(raw.end(), row, row + static_cast<std::size_t>(width) * 4);
    }

    std::vector<std::uint8_t> zlib;
    // Five header bytes for each full block; the spare 16 cover the last block's header, the two
    // zlib bytes and the four of the checksum.
    zlib.reserve(raw.size() + raw.size() / MAX_STORED_BLOCK * 5 + 16);
    zlib.push_back(0x78);  // deflate, 32K window
    zlib.push_back(0x01);  // no preset dictionary, fastest; (0x7801 % 31 == 0)
    std::size_t at = 0;
    do {
        // 70000 bytes, for example, become a block of 65535 and a last one of 4465.
        const std::size_t length = raw.size() - at < MAX_STORED_BLOCK ? raw.size() - at : MAX_STORED_BLOCK;
        const bool last = at + length == raw.size();
        zlib.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        zlib.push_back(static_cast<std::uint8_t>(length));
        zlib.push_back(static_cast<std::uint8_t>(length >> 8));
        // The length is repeated as its one's complement, which a decoder checks; both are
        // little-endian.
        zlib.push_back(static_cast<std::uint8_t>(~length));
        zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutU32(zlib, Adler32(raw.data(), raw.size()));

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

bool PngWriter::Write(const std::string& path, const std::uint8_t* rgba, int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Screenshot {}: nothing to write ({}x{})", path, width, height);
        return false;
    }
    const std::vector<std::uint8_t> png = Encode(rgba, width, height);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        Log::Error("Screenshot {}: cannot open the file for writing: {}", path, std::strerror(errno));
        return false;
    }
    // The flush brings out errors of buffered writes while they can still be reported, as the
    // deleter drops the result of fclose.
    if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size() || std::fflush(file.get()) != 0) {
        Log::Error("Screenshot {}: write failed: {}", path, std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine
