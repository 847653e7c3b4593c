// A catalogue and a term file of any bytes, as damaged by hand, put through
// start-up, a test to its last question, title look-ups and registration:
// nothing may crash, and whatever the screen shows is valid text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
#include "core/text/utf8.h"
#include "tests/core/recording_screen.h"
#include "work_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes say how much of the rest is the catalogue; the
  // remainder is the term file of the first title.
  const std::size_t rest = size - 2;
  const std::size_t catalogueSize = std::min<std::size_t>(rest, (data[0] << 8 | data[1]) % 4096);
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  WriteWhole("tatol.txt", bytes, catalogueSize);
  for (const char* name : {"tango01.txt", "tango02.txt"}) {
    WriteWhole(name, bytes + catalogueSize, rest - catalogueSize);
  }

  pokopen::SharedState state;
  pokopen::RecordingScreen screen;
  pokopen::RandomSource random([] { return std::uint64_t{7}; });
  pokopen::TestReview review;
  pokopen::Context context{state, screen, random, review};
  const auto run = [&](auto operation) { pokopen::Guarded(screen, [&] { operation(context); }); };
  run(pokopen::StartUp);
  // What the title box shows is what a handler hands on.
  const auto titleBox = [&] { return screen.Caption("LstTitol"); };
  run([&](pokopen::Context& c) { pokopen::StartTest(c, titleBox()); });
  for (int question = 0; question < 25 && state.TestState == pokopen::test_state::kRunning; ++question) {
    run([](pokopen::Context& c) { pokopen::ChoiceClicked(c, 1); });
    run(pokopen::CheckAnswer);
    run(pokopen::NextQuestion);
  }
  run([&](pokopen::Context& c) { pokopen::SelectTitle(c, titleBox()); });

  for (const auto& [control, caption] : screen.captions) FUZZ_CHECK(pokopen::IsValidUtf8(caption));
  for (const auto& [control, entries] : screen.lists) {
    for (const std::string& entry : entries) FUZZ_CHECK(pokopen::IsValidUtf8(entry));
  }
  FUZZ_CHECK(state.QuestionCount <= std::max<std::int32_t>(state.RecordCount, 20));

  const pokopen::TitleRecord found = pokopen::FindTitle(screen.Caption("LstTitol"));
  FUZZ_CHECK(pokopen::IsEndMarker(found) ||
             pokopen::TitlePrefixDiffers(found.title, screen.Caption("LstTitol")) == 0);
  try {
    const pokopen::TitleRecord made = pokopen::MakeTitleRecord("新しい題");
    FUZZ_CHECK(pokopen::TermFileNameOf(made).has_value());
  } catch (const pokopen::Refusal&) {
    FUZZ_CHECK(catalogueSize / pokopen::kTitleRecordSize >= 98);  // only a full catalogue refuses
  }
  return 0;
}
