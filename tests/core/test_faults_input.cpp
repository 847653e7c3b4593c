// Import sources a user may pick by mistake: binary, empty, huge, a single
// field or with an unclosed quote. Each is refused with a message, changing
// nothing, or read into whole records.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/record_bytes.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

// One title already there; imports register the second.
class BadSources : public testing::Test {
 protected:
  void SetUp() override {
    fixture.WriteTitle("Fruits", 6);
    fixture.dir.Write("work.tmp", "earlier scratch");
  }

  bool Import(const std::string& source) {
    return Guarded(fixture.screen, [&] { ImportTermFile(fixture.context, "New", "./" + source); });
  }

  void ExpectRefusedUnchanged(const std::string& source, const std::string& messagePart) {
    const auto before = faults::Snapshot(fixture.dir.path());
    EXPECT_FALSE(Import(source));
    const std::string message = faults::OnlyMessage(fixture.screen);
    EXPECT_NE(message.find("./" + source), std::string::npos) << message;
    EXPECT_NE(message.find(messagePart), std::string::npos) << message;
    EXPECT_EQ(faults::Snapshot(fixture.dir.path()), before);
    EXPECT_EQ(fixture.state.RestartRequired, restart_required::kNormal);
  }

  void ExpectRegistered(const std::string& termFile, bool lastTermAlone) {
    EXPECT_EQ(fixture.dir.Read("tango02.txt"), termFile);
    EXPECT_EQ(FindTitle("New").number, "02");
    ASSERT_EQ(fixture.screen.messages.size(), 2u);
    EXPECT_EQ(fixture.screen.messages[0].text.find(kLastTermAloneNote) != std::string::npos, lastTermAlone);
    EXPECT_EQ(fixture.screen.messages[1].text, kRestartMessage);
  }

  QuizFixture fixture;
};

TEST_F(BadSources, ABinaryFileIsRefused) {
  std::mt19937 random(3);
  std::string bytes(256, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  fixture.dir.Write("picture.bin", bytes);
  ExpectRefusedUnchanged("picture.bin", "テキストファイルではありません");
}

TEST_F(BadSources, AnEmptyFileIsRefused) {
  fixture.dir.Write("empty.csv", "");
  ExpectRefusedUnchanged("empty.csv", "用語がありません");
}

TEST_F(BadSources, ASingleFieldBecomesOneTermWithAnEmptyContent) {
  fixture.dir.Write("one.csv", "lonely");
  ASSERT_TRUE(Import("one.csv"));
  ExpectRegistered(TermBytes("lonely", ""), true);
}

// An unclosed quote runs to the end of the source: the rest is one term,
// cut to its field, and the user is told it had no content.
TEST_F(BadSources, AnUnclosedQuoteTakesTheRestAsOneTerm) {
  fixture.dir.Write("quote.csv", "apple,ringo\r\n\"pear,nashi\r\nfig,ichijiku\r\n");
  ASSERT_TRUE(Import("quote.csv"));
  ExpectRegistered(TermBytes("apple", "ringo") + TermBytes("pear,nashi\r\nfig,ichijiku\r\n", ""), true);
}

// 50 MB of comma-separated text, streamed through the scratch file.
TEST_F(BadSources, A50MegabyteSourceIsConvertedWhole) {
  constexpr int kLines = 540000;
  const std::string filler(40, 'x');
  std::string first;
  std::string last;
  {
    std::ofstream out(fixture.dir.path() / "big.csv", std::ios::binary);
    for (int n = 1; n <= kLines; ++n) {
      const std::string line = "t" + std::to_string(n) + filler + ",c" + std::to_string(n) + filler;
      out << line << "\r\n";
      if (n == 1) first = line;
      if (n == kLines) last = line;
    }
  }
  ASSERT_GE(std::filesystem::file_size(fixture.dir.path() / "big.csv"), 50'000'000u);

  ASSERT_TRUE(Import("big.csv"));
  const std::string termFile = fixture.dir.Read("tango02.txt");
  ASSERT_EQ(termFile.size(), kLines * kTermRecordSize);
  const auto split = [](const std::string& line) {
    const std::size_t comma = line.find(',');
    return TermBytes(line.substr(0, comma), line.substr(comma + 1));
  };
  EXPECT_EQ(termFile.substr(0, kTermRecordSize), split(first));
  EXPECT_EQ(termFile.substr(termFile.size() - kTermRecordSize), split(last));
  EXPECT_EQ(fixture.dir.Read("work.tmp"), termFile);
}

}  // namespace
}  // namespace pokopen
