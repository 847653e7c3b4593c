// Counts typed into the settings dialogs that no one means: the text value
// must still say what the text begins with.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/quiz/quiz_settings.h"
#include "core/text/numbers.h"
#include "tests/core/quiz_fixture.h"

namespace pokopen {
namespace {

TEST(TypedCounts, AFractionTooSmallForADoubleIsZeroNotInfinite) {
  const std::string tiny = "0." + std::string(400, '0') + "1";
  EXPECT_EQ(TextValue(tiny), 0);
  EXPECT_EQ(TextValue("-" + tiny), 0);
  EXPECT_EQ(TextValue("00" + tiny), 0);
  EXPECT_EQ(TextValue("1" + std::string(400, '0') + ".5"), std::numeric_limits<double>::infinity());

  QuizFixture fixture;
  fixture.state.RecordCount = 30;
  EXPECT_FALSE(ApplyQuestionCount(fixture.context, TextValue(tiny)));
  ASSERT_EQ(fixture.screen.messages.size(), 1u);
  EXPECT_EQ(fixture.screen.messages[0].text, " 5以上設定可能です");
}

}  // namespace
}  // namespace pokopen
