// A catalogue edited by hand can hold a number away from its position; a new
// title that would get a number another title carries must be refused
// before anything is written, by title creation and by the import alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/context.h"
#include "core/guard.h"
#include "core/maintenance/term_import.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/recording_screen.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

struct NewTitleCase {
  const char* name;
  std::function<void(Context&)> action;
};

class NumberInUse : public testing::TestWithParam<NewTitleCase> {};

TEST_P(NumberInUse, RefusesNamingTheNumberAndItsTitleAndWritesNothing) {
  WorkDir dir;
  // Two records, so the next number is 03, which the second record already carries.
  dir.Write("tatol.txt", "01Fruits                        \r\n03Birds                         \r\n");
  const std::string birds(112, 'b');
  dir.Write("tango03.txt", birds);
  dir.Write("source.csv", "a,b\r\n");
  const auto before = faults::Snapshot(dir.path());
  SharedState state;
  RecordingScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};

  EXPECT_FALSE(Guarded(screen, [&] { GetParam().action(context); }));

  const std::string message = faults::OnlyMessage(screen);
  EXPECT_NE(message.find("番号 03 はタイトル [Birds] が使っている"), std::string::npos) << message;
  EXPECT_EQ(faults::Snapshot(dir.path()), before);
  EXPECT_EQ(state.TermFileName, "");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NumberInUse,
    testing::Values(NewTitleCase{"title_creation", [](Context& c) { CreateTitle(c, "Trees", ""); }},
                    NewTitleCase{"import", [](Context& c) { ImportTermFile(c, "Trees", "./source.csv"); }}),
    [](const testing::TestParamInfo<NewTitleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
