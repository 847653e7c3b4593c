// The text value of anything typed into the count boxes, and the choice
// count dialog's apply step on it: the counts stay within their limits, and
// digits and blanks typed in full width read as in half width.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/quiz/quiz_settings.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "core/text/numbers.h"
#include "tests/core/recording_screen.h"

namespace {

// strtod reads the same numbers on text of blanks, signs, dots, digits and
// a letter that starts no number: the reference for such text.
bool StrtodComparable(const std::string& text) {
  return text.find_first_not_of(" +-.0123456789a") == std::string::npos;
}

// The text with every ASCII digit in its full-width form (U+FF10 to U+FF19).
std::string WidenDigits(const std::string& text) {
  std::string wide;
  for (const char c : text) {
    if (pokopen::IsDigit(c)) {
      wide += "\xEF\xBC";
      wide += static_cast<char>(0x90 + (c - '0'));
    } else {
      wide += c;
    }
  }
  return wide;
}

void CheckCounts(const std::string& text, double value) {
  pokopen::SharedState state;
  state.RecordCount = 30;
  state.QuestionCount = 20;
  state.ChoiceCount = 20;
  pokopen::RecordingScreen screen;
  pokopen::RandomSource random([] { return std::uint64_t{1}; });
  pokopen::TestReview review;
  pokopen::Context context{state, screen, random, review};
  try {
    pokopen::ApplyChoiceCount(context, text);
  } catch (const pokopen::Refusal&) {
    FUZZ_CHECK(value > pokopen::kMaxChoiceCount);
  }
  FUZZ_CHECK(state.ChoiceCount >= pokopen::kMinChoiceCount && state.ChoiceCount <= pokopen::kMaxChoiceCount);

  if (pokopen::ApplyQuestionCount(context, value)) {
    FUZZ_CHECK(value >= pokopen::kMinQuestionCount && value <= pokopen::kMaxQuestionCount);
    FUZZ_CHECK(state.QuestionCount <= state.RecordCount && state.ChoiceCount <= state.QuestionCount);
  } else {
    FUZZ_CHECK(screen.messages.size() >= 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double value = pokopen::TextValue(text);
  FUZZ_CHECK(!std::isnan(value));
  FUZZ_CHECK(pokopen::TextValue(" " + text) == value);
  FUZZ_CHECK(pokopen::TextValue("\xE3\x80\x80" + text) == value);  // a full-width blank before
  FUZZ_CHECK(pokopen::TextValue(WidenDigits(text)) == value);
  if (StrtodComparable(text)) {
    const std::size_t start = text.find_first_not_of(' ');
    const double reference = start == std::string::npos ? 0 : std::strtod(text.c_str() + start, nullptr);
    FUZZ_CHECK(value == reference);
  }
  CheckCounts(text, value);
  return 0;
}
