/*
 * Computes CRC-32 one byte at a time from a table built at compile time.
 */
#include "core/files/checksum.h"

#include <array>

namespace pokopen {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < table.size(); ++n) {
    std::uint32_t value = n;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    table[n] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous) {
  // Undoes the final inversion of the previous result, so chunks can be chained; a previous of 0
  // starts from all one bits.
  std::uint32_t value = ~previous;
  for (const char c : bytes) value = kTable[(value ^ static_cast<unsigned char>(c)) & 0xFF] ^ (value >> 8);
  return ~value;
}

}  // namespace pokopen
