#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A reader for exactly what a PNG decoder must check in our own files: signature, chunk CRCs,
// the header, the zlib stream (stored blocks, Adler-32) and unfiltered RGBA rows.
bool DecodeStoredPng(const std::vector<std::uint8_t>& png, int& width, int& height,
                     std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace testing_support
