// The two record layouts decoded from any bytes, as a hand-edited catalogue
// or term file holds them: the fields are valid text, a term file name comes
// only from a usable number, and what decodes cleanly encodes back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/text/cp932.h"
#include "core/text/utf8.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckTitle(std::string_view bytes) {
  const pokopen::TitleRecord record = pokopen::DecodeTitleRecord(bytes);
  FUZZ_CHECK(pokopen::IsValidUtf8(record.number) && pokopen::IsValidUtf8(record.title));
  if (const std::optional<std::string> name = pokopen::TermFileNameOf(record)) {
    FUZZ_CHECK(name->size() == 11 && name->starts_with("tango") && name->ends_with(".txt"));
    FUZZ_CHECK(IsDigit((*name)[5]) && IsDigit((*name)[6]) && name->substr(5, 2) != "00");
    FUZZ_CHECK(!pokopen::IsEndMarker(record));
  }
  std::string encoded;
  try {
    encoded = pokopen::EncodeTitleRecord(record);
  } catch (const pokopen::Refusal&) {
    return;  // replacement characters of damaged bytes cannot be stored
  }
  FUZZ_CHECK(encoded.size() == pokopen::kTitleRecordSize && encoded.ends_with("\r\n"));
  FUZZ_CHECK(pokopen::DecodeTitleRecord(encoded) == record);
}

void CheckTerm(std::string_view bytes) {
  const pokopen::TermRecord record = pokopen::DecodeTermRecord(bytes);
  FUZZ_CHECK(pokopen::IsValidUtf8(record.term) && pokopen::IsValidUtf8(record.content));
  std::string encoded;
  try {
    encoded = pokopen::EncodeTermRecord(record);
  } catch (const pokopen::Refusal&) {
    return;
  }
  FUZZ_CHECK(encoded.size() == pokopen::kTermRecordSize && encoded.ends_with("\r\n"));
  FUZZ_CHECK(encoded.substr(pokopen::kTermWidth, pokopen::kReservedWidth) ==
             std::string(pokopen::kReservedWidth, ' '));
  const pokopen::TermRecord again = pokopen::DecodeTermRecord(encoded);
  FUZZ_CHECK(again.term == record.term && again.content == record.content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckTitle(bytes);
  CheckTerm(bytes);
  return 0;
}
