// CP932 decoding of any bytes, as read from a damaged data file: the text is
// valid UTF-8, and text decoded without replacement characters can be
// written back as it reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "core/errors.h"
#include "core/text/cp932.h"
#include "core/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace cp932 = pokopen::cp932;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = cp932::Decode(bytes);
  FUZZ_CHECK(pokopen::IsValidUtf8(text));
  FUZZ_CHECK(text.size() >= bytes.size() / 2);  // nothing is dropped

  if (text.find("\xEF\xBF\xBD") != std::string::npos) return 0;  // U+FFFD: damaged bytes
  std::string stored;
  try {
    stored = cp932::Encode(text);
  } catch (const pokopen::Refusal&) {
    FUZZ_CHECK(!"text read from CP932 bytes must be writable again");
  }
  FUZZ_CHECK(stored.size() == bytes.size());
  FUZZ_CHECK(cp932::Decode(stored) == text);
  return 0;
}
