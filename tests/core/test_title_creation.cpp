/*
 * Registers titles through CreateTitle in a work folder and compares the catalogue tatol.txt, the
 * term file, the shared state and what the recording window was given. An accepted title adds one
 * catalogue record, gets a term file under the next number, makes that file the current one, and
 * adds a message and a title box entry. A title that is refused, or whose term file cannot be
 * opened, must leave catalogue, state and window as they were. The fixture serves the accepted
 * titles and the file error; the refusals build the same objects anew for each row of a table.
 */
#include "core/maintenance/title_creation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/record_bytes.h"
#include "tests/core/recording_screen.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

std::string CatalogueOf(int titles) {
  std::string bytes;
  for (int n = 1; n <= titles; ++n) {
    // Numbers below ten get a leading zero: title 4 is "04". At 99 the two digits are used up,
    // which the row "a hundredth title" relies on.
    bytes += TitleBytes((n < 10 ? "0" : "") + std::to_string(n), "title" + std::to_string(n));
  }
  return bytes;
}

class TitleCreation : public ::testing::Test {
 protected:
  // Registers the typed title, the main window's title box holding titleBox.
  void Create(const std::string& typed, std::string_view titleBox = "") {
    CreateTitle(context, typed, titleBox);
  }
  // operator[] adds an empty list when the window has none, so this call may itself leave an entry
  // in lists.
  std::vector<std::string>& TitleBox() { return mainWindow.lists[std::string(controls::LstTitol)]; }

  WorkDir dir;
  SharedState state;
  RecordingScreen mainWindow;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  // Members are initialised in the order declared, so the context stays below the four objects it
  // is built from.
  Context context{state, mainWindow, random, review};
};

TEST_F(TitleCreation, RegistersTheNextNumberWithAnEmptyTermFile) {
  dir.Write("tatol.txt", CatalogueOf(3));
  state.RecordCount = 7;
  Create("動物", "title1");

  // The title typed in UTF-8 is stored in the catalogue's code page, here two bytes for each of
  // the two characters.
  EXPECT_EQ(dir.Read("tatol.txt"), CatalogueOf(3) + TitleBytes("04", "\x93\xae\x95\xa8"));
  EXPECT_TRUE(dir.Exists("tango04.txt"));
  EXPECT_EQ(dir.Read("tango04.txt"), "");
  EXPECT_EQ(state.TermFileName, "tango04.txt");
  // The new file becomes the current one, but the count set above is not reset to match its
  // emptiness.
  EXPECT_EQ(state.RecordCount, 7);
  const std::vector<RecordingScreen::Shown> shown = {{"タイトル名 [動物] を登録しました", "メッセージ"}};
  EXPECT_EQ(mainWindow.messages, shown);
  EXPECT_EQ(TitleBox(), std::vector<std::string>{"動物"});
  // The box keeps its text: nothing is shown in it.
  EXPECT_FALSE(mainWindow.captions.contains(std::string(controls::LstTitol)));
}

TEST_F(TitleCreation, LeavesAnExistingTermFileUntouched) {
  dir.Write("tatol.txt", CatalogueOf(3));
  // Three titles make the new one number 04, whose file is already there with 50 + 10 + 50
  // characters and a line end, 112 bytes; creation must adopt it without truncating it.
  const std::string leftOver = std::string(50, 'x') + std::string(10, ' ') + std::string(50, 'y') + "\r\n";
  dir.Write("tango04.txt", leftOver);
  Create("birds");
  EXPECT_EQ(dir.Read("tango04.txt"), leftOver);
  EXPECT_EQ(state.TermFileName, "tango04.txt");
}

TEST_F(TitleCreation, TheFirstTitleFillsAnEmptyTitleBox) {
  Create("animals");
  // No catalogue was written first, so creation has to start one, at number 01.
  EXPECT_EQ(dir.Read("tatol.txt"), TitleBytes("01", "animals"));
  EXPECT_EQ(mainWindow.Caption(controls::LstTitol), "animals");
  EXPECT_TRUE(dir.Exists("tango01.txt"));
}

TEST_F(TitleCreation, TheTitleBoxEntryIsFoundInTheCatalogue) {
  // Longer than the field, and with a character the code page reads back as
  // another one.
  const std::string typed = "波〜" + std::string(30, 'x');
  Create(typed);
  // The field holds 30 bytes: two for each of the first two characters leave room for 26 of the 30
  // x's. The box must list this stored form, since the typed one would not be found again.
  const std::string entry = "波～" + std::string(26, 'x');
  EXPECT_EQ(TitleBox(), std::vector<std::string>{entry});
  EXPECT_EQ(mainWindow.messages.at(0).text,
            TitleRegisteredMessage(entry) + "\n" + std::string(kTitleCutNote));
  EXPECT_EQ(FindTitle(entry).number, "01");

  // A title that fits is named as typed and listed in the catalogue's characters.
  Create("波〜");
  EXPECT_EQ(TitleBox().back(), "波～");
  EXPECT_EQ(mainWindow.messages.at(1).text, TitleRegisteredMessage("波〜"));
}

TEST_F(TitleCreation, AFileErrorLeavesTheCatalogueAsItWas) {
  const std::string catalogue = CatalogueOf(3);
  dir.Write("tatol.txt", catalogue);
  // A directory under the name of the next term file makes opening that file fail.
  std::filesystem::create_directory(dir.path() / "tango04.txt");
  try {
    Create("birds");
    ADD_FAILURE() << "no file error";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find("tango04.txt"), std::string::npos) << error.what();
  }
  // A record added before the failure would name a title that has no term file.
  EXPECT_EQ(dir.Read("tatol.txt"), catalogue);
  EXPECT_EQ(state.TermFileName, "");
  EXPECT_TRUE(mainWindow.messages.empty());
  EXPECT_TRUE(TitleBox().empty());
}

// The suite has a name of its own because GoogleTest does not let TEST and TEST_F share one.
TEST(TitleCreationRefusal, RefusesWhatTheCatalogueCannotHoldAndWritesNothing) {
  struct Case {
    const char* name;
    int titles;
    std::string typed;
    std::string message;  // empty: the catalogue's own refusal, whatever its words
  };
  const Case cases[] = {
      {"empty", 3, "", std::string(kNoTitleMessage)},
      {"only blanks", 3, "   ", std::string(kNoTitleMessage)},
      {"not in the code page", 3, "smile😀", ""},
      {"the end marker", 3, std::string(30, '9'), ""},
      {"the end marker once cut to the field", 3, std::string(31, '9'), ""},
      {"a hundredth title", 99, "one too many", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    dir.Write("tatol.txt", CatalogueOf(c.titles));
    SharedState state;
    RecordingScreen mainWindow;
    RandomSource random{[] { return std::uint64_t{1}; }};
    TestReview review;
    Context context{state, mainWindow, random, review};
    try {
      CreateTitle(context, c.typed, "");
      ADD_FAILURE() << "not refused";
    } catch (const Refusal& refusal) {
      if (c.message.empty()) {
        EXPECT_NE(std::string(refusal.what()), "");
      } else {
        EXPECT_EQ(refusal.what(), c.message);
      }
    }
    EXPECT_EQ(dir.Read("tatol.txt"), CatalogueOf(c.titles));
    // The rows with three titles would have made number 04, the row with 99 number 100.
    EXPECT_FALSE(dir.Exists("tango04.txt"));
    EXPECT_FALSE(dir.Exists("tango100.txt"));
    EXPECT_EQ(state.TermFileName, "");
    EXPECT_TRUE(mainWindow.messages.empty());
    // Looked at directly, since asking through operator[] would add the entry whose absence is
    // checked.
    EXPECT_TRUE(mainWindow.lists.empty());
  }
}

}  // namespace
}  // namespace pokopen
