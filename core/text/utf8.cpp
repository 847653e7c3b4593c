#include "core/text/utf8.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pokopen {

bool IsValidUtf8(std::string_view bytes) {
  // Each lead byte names its length; the second byte alone rules out
  // overlongs (after E0, F0), surrogates (after ED) and code points above
  // U+10FFFF (after F4), so no code point has to be put together.
  const std::size_t size = bytes.size();
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto continues = [&](std::size_t i, std::size_t count) {
    if (i + count > size) return false;
    for (std::size_t k = 1; k < count; ++k) {
      if (!IsUtf8Continuation(bytes[i + k])) return false;
    }
    return true;
  };
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = at(i);
    if (lead < 0x80) {
      ++i;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (!continues(i, 2)) return false;
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (!continues(i, 3)) return false;
      const unsigned char second = at(i + 1);
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)) return false;
      i += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      if (!continues(i, 4)) return false;
      const unsigned char second = at(i + 1);
      if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) return false;
      i += 4;
    } else {
      return false;  // a continuation byte, an overlong lead (C0, C1) or F5-FF
    }
  }
  return true;
}

Utf8Character DecodeUtf8(std::string_view text) {
  utf8proc_int32_t codePoint = 0;
  const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                   static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
  if (length <= 0) return {};
  return {static_cast<char32_t>(codePoint), static_cast<std::size_t>(length)};
}

const char* CopyPlainRunPlain(const char* from, const char* end, char* to) {
  while (from != end && !IsHighByte(*from)) *to++ = *from++;
  return from;
}

#if defined(__SSE2__)

const char* CopyPlainRun(const char* from, const char* end, char* to) {
  constexpr std::ptrdiff_t kBlock = sizeof(__m128i);
  for (; end - from >= kBlock; from += kBlock, to += kBlock) {
    // The whole block is stored before its high bytes are looked at: what it
    // puts past the run is room the caller writes over.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), block);
    if (const int high = _mm_movemask_epi8(block); high != 0) return from + __builtin_ctz(high);
  }
  // The short runs between characters often end within 16 bytes of the end:
  // 8 bytes at a time there, as one word.
  constexpr std::ptrdiff_t kWord = sizeof(std::uint64_t);
  if (end - from >= kWord) {
    std::uint64_t word;
    std::memcpy(&word, from, kWord);
    std::memcpy(to, &word, kWord);
    if (const std::uint64_t high = word & 0x8080808080808080; high != 0)
      return from + __builtin_ctzll(high) / 8;
    from += kWord;
    to += kWord;
  }
  return CopyPlainRunPlain(from, end, to);
}

#else

const char* CopyPlainRun(const char* from, const char* end, char* to) {
  return CopyPlainRunPlain(from, end, to);
}

#endif

void AppendUtf8(std::string& out, char32_t codePoint) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

void Utf8Check::Feed(std::string_view bytes) {
  if (!valid_) return;  // once invalid, the rest cannot make it UTF-8
  if (!high_) {
    high_ = std::any_of(bytes.begin(), bytes.end(), IsHighByte);
  }
  if (!carry_.empty()) {
    const std::size_t wanted = Utf8SequenceLength(carry_[0]) - carry_.size();
    const std::size_t taken = std::min(wanted, bytes.size());
    carry_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (taken < wanted) return;
    valid_ = IsValidUtf8(carry_);
    carry_.clear();
    if (!valid_) return;
  }
  std::size_t whole = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const char byte = bytes[bytes.size() - back];
    if (IsUtf8Continuation(byte)) continue;
    if (Utf8SequenceLength(byte) > back) whole = bytes.size() - back;
    break;
  }
  valid_ = IsValidUtf8(bytes.substr(0, whole));
  carry_.assign(bytes.substr(whole));
}

}  // namespace pokopen
