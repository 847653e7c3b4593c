// CP932 encoding of any typed text, then cutting to field widths: refused
// or stored exactly; a cut keeps whole characters only.
#include <algorithm>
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
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string stored;
  try {
    stored = cp932::Encode(text);
  } catch (const pokopen::Refusal& refusal) {
    // A refusal is an accepted outcome as long as it carries a message; any other exception
    // escapes and ends the run.
    FUZZ_CHECK(std::string_view(refusal.what()).size() > 0);
    return 0;
  }
  FUZZ_CHECK(pokopen::IsValidUtf8(text));
  const std::string readBack = cp932::Decode(stored);
  FUZZ_CHECK(readBack.find("\xEF\xBF\xBD") == std::string::npos);
  // The bytes are compared, not the texts, because a character may read back as another one: "〜"
  // comes back as "～".
  FUZZ_CHECK(cp932::Encode(readBack) == stored);

  // Going two past the stored size also reaches widths that need padding; the cap of 120 bounds
  // the encodings repeated below.
  const std::size_t widest = std::min<std::size_t>(stored.size() + 2, 120);
  std::size_t previous = 0;
  for (std::size_t width = 0; width <= widest; ++width) {
    const std::string_view cut = cp932::CutToWidth(stored, width);
    FUZZ_CHECK(cut.size() <= width && std::string_view(stored).starts_with(cut));
    // Two double-byte characters cut to width 3 leave 2 bytes, and 2 + 1 >= 3 holds.
    FUZZ_CHECK(cut.size() + 1 >= std::min(width, stored.size()));  // at most one byte given up
    FUZZ_CHECK(cut.size() >= previous);
    previous = cut.size();
    const std::string cutText = cp932::Decode(cut);
    FUZZ_CHECK(cutText.find("\xEF\xBF\xBD") == std::string::npos);  // no lone lead byte
    FUZZ_CHECK(std::string_view(readBack).starts_with(cutText));

    const std::string field = cp932::Field(text, width);
    FUZZ_CHECK(field.size() == width && std::string_view(field).starts_with(cut));
    // Whatever follows the cut is blanks: in that example, one blank fills the third byte.
    FUZZ_CHECK(field.find_first_not_of(' ', cut.size()) == std::string::npos);
  }
  return 0;
}
