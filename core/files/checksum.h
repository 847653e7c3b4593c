#pragma once

#include <cstdint>
#include <string_view>

namespace pokopen {

// CRC-32 (the polynomial of zip and PNG) of bytes: what tells a journal line
// or a staged file changed by hand, by a torn write or by a bad disk from the
// one that was written.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous = 0);

}  // namespace pokopen
