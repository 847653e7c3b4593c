/*
 * Checks listing, deleting and renaming of titles against real files: each test writes a catalogue
 * tatol.txt and term files tangoNN.txt into a work folder, makes the call, and compares what the
 * folder then holds with what it should hold. The screens record questions, messages, captions and
 * lists, so a test reads afterwards what the user would have seen. A change that the main window's
 * screen is told of goes on through the fixture to both windows, which is how the shared state and
 * the record window's editing follow a renumbering. The folder, the state in use and the answer to
 * the question must be set before the call that is tested.
 */
#include "core/maintenance/title_management.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/files/intent_journal.h"
#include "core/guard.h"
#include "core/main_controls.h"
#include "core/maintenance/record_maintenance.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/record_bytes.h"
#include "tests/core/recording_screen.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

using Files = std::map<std::string, std::string>;

// Term files of one record each, whose bytes tell whose they are.
std::string TermFileOf(const std::string& owner) { return TermBytes(owner, owner + " content"); }

// Members are built in the order they are declared, so the folder, the state and the screens stand
// before the contexts and the window made from them. Tests alter state, review and editing after
// that and expect the code to see it, so these objects must stay the very ones the contexts and
// the window were given.
class TitleManagement : public ::testing::Test {
 protected:
  // A catalogue of the titles, numbered 01, 02, ... in order; each title
  // named in withTermFile gets a term file of one record.
  void WriteCatalogue(const std::vector<std::string>& titles, const std::vector<std::string>& withTermFile) {
    // The position in titles alone gives the number, for the record and for the file name. With
    // titles A, B, C and term files for A and C, tango01.txt and tango03.txt are written and
    // tango02.txt is not.
    std::string catalogue;
    for (std::size_t n = 1; n <= titles.size(); ++n) {
      const std::string number = TitleNumber(static_cast<std::int64_t>(n));
      catalogue += TitleBytes(number, titles[n - 1]);
      for (const std::string& owner : withTermFile) {
        // Owners are matched by title text, so a name in withTermFile that is not among the titles
        // writes nothing and raises no error.
        if (owner == titles[n - 1]) dir.Write("tango" + number + ".txt", TermFileOf(owner));
      }
    }
    // Only the files named here are written. A second call in one test replaces the catalogue, but
    // a term file of the first call stays unless its number is written again.
    dir.Write("tatol.txt", catalogue);
  }

  // Positions count from 1. The folder is listed anew at each call, so the record is the one the
  // catalogue holds now, and a position past the end throws from at().
  TitleRecord Listed(std::size_t position) { return ListTitlesWithCounts().at(position - 1).record; }

  // Returns false both when the answer is No and when the deletion is refused, since Guarded's own
  // result is dropped and deleted keeps its first value. Tests tell the two apart by the questions
  // and messages on the screen.
  bool Delete(std::size_t position, bool answer = true) {
    screen.answers = {answer};
    bool deleted = false;
    Guarded(screen, [&] { deleted = DeleteTitle(context, Listed(position)); });
    return deleted;
  }

  std::vector<std::string>& TitleBox() { return screen.lists[std::string(controls::LstTitol)]; }

  // What changed, as the main window and the record window are told of it.
  void Told(const DataChange& change) {
    // The main context knows nothing of editing, so the second call is the only way a change
    // reaches the record window. Without it the window would go on naming the old file after a
    // renumbering.
    ShowDataChanged(context, change);
    FollowDataChange(recordWindow, change);
  }

  WorkDir dir;
  SharedState state;
  RecordingScreen screen;  // the main window's
  // Draws the same number each time, so nothing that depends on chance can differ between runs.
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};
  // The record window, open on a title of its own, on a screen of its own.
  RecordingScreen recordScreen;
  // Shares state, random and review with the main context but not the screen, so what the record
  // window shows is not counted among the main window's messages and questions.
  Context recordContext{state, recordScreen, random, review};
  RecordEditing editing;
  RecordWindow recordWindow{recordContext, editing};
  TitleManagement() {
    // DeleteTitle and RenameTitle are given only the main context. This hook stands in for the
    // program's wiring between the windows, and must be set before the first change is announced.
    screen.onChange = [this](const DataChange& change) { Told(change); };
  }
};

TEST_F(TitleManagement, ListsEveryTitleWithItsRecordCountAndMakesNoTermFile) {
  WriteCatalogue({"Fruits", "Birds"}, {"Fruits"});
  // Replaces the file of one record that WriteCatalogue made, so the count of 3 can only come from
  // reading the file.
  dir.Write("tango01.txt", TermFileOf("a") + TermFileOf("b") + TermFileOf("c"));
  const std::vector<ListedTitle> titles = ListTitlesWithCounts();
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].record, (TitleRecord{"01", Padded("Fruits", kTitleWidth)}));
  EXPECT_EQ(titles[0].recordCount, 3);
  EXPECT_EQ(titles[1].recordCount, 0);
  // Counting a title whose term file was never made gives 0 and must not create the file as a side
  // effect.
  EXPECT_FALSE(dir.Exists("tango02.txt"));
}

// The list holds the titles the main window's title box does: the first
// hundred of a longer catalogue.
TEST_F(TitleManagement, ListsTheFirstHundredTitlesAsTheTitleBoxDoes) {
  std::string catalogue;
  // Numbers have two digits, so they start again after 99: n = 99 gives 99, n = 100 gives 01 and n
  // = 102 gives 03. The titles T1 to T102 stay distinct, so the last one listed shows that the cut
  // falls after T100.
  for (int n = 1; n <= 102; ++n)
    catalogue += TitleBytes(TitleNumber((n - 1) % 99 + 1), "T" + std::to_string(n));
  dir.Write("tatol.txt", catalogue);
  const std::vector<ListedTitle> titles = ListTitlesWithCounts();
  ASSERT_EQ(titles.size(), TitleList().size());
  ASSERT_EQ(titles.size(), 100u);
  EXPECT_EQ(titles.back().record.title, Padded("T100", kTitleWidth));
}

// A title whose number names no term file counts no records, even where a
// file of the name its number would give lies in the folder.
TEST_F(TitleManagement, ATitleWithoutATermFileNameCountsNoRecords) {
  for (const char* number : {"00", "  ", "1a"}) {
    SCOPED_TRACE(std::string("number [") + number + "]");
    dir.Write("tatol.txt", TitleBytes("01", "Fruits") + TitleBytes(number, "Trees"));
    dir.Write("tango01.txt", TermFileOf("a"));
    // Two records, against the one of title 01, so a count taken from this file or from the wrong
    // one would show. The folder is the same in each round, so the files of earlier numbers are
    // still there.
    dir.Write(std::string("tango") + number + ".txt", TermFileOf("b") + TermFileOf("c"));
    const std::vector<ListedTitle> titles = ListTitlesWithCounts();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].recordCount, 1);
    EXPECT_EQ(titles[1].recordCount, 0);
  }
}

// One deletion, with the folder before and after it. The values in termFilesAfter are titles,
// which the test turns into bytes: {"tango01.txt", "B"} means that tango01.txt must hold what was
// B's file. A file not listed must be gone.
struct DeletionCase {
  const char* name;
  std::vector<std::string> titles;
  std::vector<std::string> withTermFile;
  // Position in titles, counted from 1.
  std::size_t deleted;
  std::vector<std::string> titlesAfter;
  Files termFilesAfter;  // every term file left, by name, with its owner
};

// GoogleTest finds this by its name and prints the case's name on a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const DeletionCase& c, std::ostream* out) { *out << c.name; }

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class TitleDeletion : public TitleManagement, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(TitleDeletion, LeavesNumberKAtPositionKWithItsOwnTermFile) {
  const DeletionCase& c = GetParam();
  WriteCatalogue(c.titles, c.withTermFile);
  ASSERT_TRUE(Delete(c.deleted));

  std::string catalogue;
  for (std::size_t n = 1; n <= c.titlesAfter.size(); ++n) {
    catalogue += TitleBytes(TitleNumber(static_cast<std::int64_t>(n)), c.titlesAfter[n - 1]);
  }
  // The whole folder is compared, so a term file left under the old last number fails the test,
  // and so does any other file the deletion leaves behind.
  Files expected{{"tatol.txt", catalogue}};
  for (const auto& [name, owner] : c.termFilesAfter) expected[name] = TermFileOf(owner);
  EXPECT_EQ(faults::Snapshot(dir.path()), expected);
  ASSERT_EQ(screen.questions.size(), 1u);
  EXPECT_EQ(screen.questions[0].title, "確認");
  // The question shows the title without the blanks that fill its field, while the title box below
  // holds it padded to the full width.
  EXPECT_NE(screen.questions[0].text.find("タイトル [" + c.titles[c.deleted - 1] + "]"), std::string::npos);
  EXPECT_EQ(TitleBox(), [&] {
    std::vector<std::string> box;
    for (const std::string& title : c.titlesAfter) box.push_back(Padded(title, kTitleWidth));
    return box;
  }());
}

// In the last case C has no term file. Deleting A makes B 01, C 02 and D 03, so B's old
// tango02.txt must go, or C would take over B's records, and D's file must become tango03.txt, not
// tango02.txt. The case names become part of the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleDeletion,
    testing::Values(DeletionCase{"first",
                                 {"A", "B", "C"},
                                 {"A", "B", "C"},
                                 1,
                                 {"B", "C"},
                                 {{"tango01.txt", "B"}, {"tango02.txt", "C"}}},
                    DeletionCase{"middle",
                                 {"A", "B", "C", "D"},
                                 {"A", "B", "C", "D"},
                                 2,
                                 {"A", "C", "D"},
                                 {{"tango01.txt", "A"}, {"tango02.txt", "C"}, {"tango03.txt", "D"}}},
                    DeletionCase{"last",
                                 {"A", "B", "C"},
                                 {"A", "B", "C"},
                                 3,
                                 {"A", "B"},
                                 {{"tango01.txt", "A"}, {"tango02.txt", "B"}}},
                    DeletionCase{"the_only_one", {"A"}, {"A"}, 1, {}, {}},
                    DeletionCase{"one_whose_term_file_was_never_made",
                                 {"A", "B", "C"},
                                 {"A", "C"},
                                 2,
                                 {"A", "C"},
                                 {{"tango01.txt", "A"}, {"tango02.txt", "C"}}},
                    // A later title without a term file: the one after it must not take its number's file.
                    DeletionCase{"before_a_title_without_a_term_file",
                                 {"A", "B", "C", "D"},
                                 {"A", "B", "D"},
                                 1,
                                 {"B", "C", "D"},
                                 {{"tango01.txt", "B"}, {"tango03.txt", "D"}}}),
    [](const testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

TEST_F(TitleManagement, NoChangesNothing) {
  WriteCatalogue({"A", "B"}, {"A", "B"});
  const Files before = faults::Snapshot(dir.path());
  EXPECT_FALSE(Delete(1, false));
  EXPECT_EQ(faults::Snapshot(dir.path()), before);
  // Answering No is not a failure, so nothing is told.
  EXPECT_TRUE(screen.messages.empty());
}

TEST_F(TitleManagement, TheQuestionNamesTheTitleAndItsRecordCount) {
  WriteCatalogue({"Fruits", "Birds"}, {});
  dir.Write("tango02.txt", TermFileOf("a") + TermFileOf("b"));
  Delete(2, false);
  ASSERT_EQ(screen.questions.size(), 1u);
  EXPECT_EQ(screen.defaultAnswers, std::vector<Answer>{Answer::kNo});  // Enter keeps the title
  EXPECT_EQ(screen.questions[0].text,
            "タイトル [Birds] (番号 02、レコード 2 件) を削除しますか\n"
            "用語ファイル tango02.txt も削除し、後ろのタイトルの番号を一つずつ詰めます");
}

// C is in use as 03 and B, before it, is deleted, so C becomes 02. Its title text stays the same
// while the file name must change in three places: the shared state, the record window's editing
// and the log of the last test.
TEST_F(TitleManagement, TheFilesInUseFollowTheirTitles) {
  WriteCatalogue({"A", "B", "C"}, {"A", "B", "C"});
  state.TermFileName = "tango03.txt";
  state.TestState = test_state::kRunning;
  editing.termFile = "tango03.txt";
  editing.title = Padded("C", kTitleWidth);
  review.last = TestLog{Padded("C", kTitleWidth), "tango03.txt", {}, {}, 0, 0};
  ASSERT_TRUE(Delete(2));
  EXPECT_EQ(state.TermFileName, "tango02.txt");
  EXPECT_EQ(state.TestState, test_state::kRunning) << "a test on another title goes on";
  EXPECT_EQ(editing.termFile, "tango02.txt");
  EXPECT_EQ(editing.title, Padded("C", kTitleWidth));
  ASSERT_TRUE(review.last);
  EXPECT_EQ(review.last->termFileName, "tango02.txt");
  ASSERT_EQ(screen.changes.size(), 1u);
  EXPECT_EQ(screen.changes[0].of, DataChange::Of::kTitlesChanged);
  // The position the title had before the deletion, which tells a listener which numbers moved
  // down: those above 2.
  EXPECT_EQ(screen.changes[0].deletedTitle, 2);
}

TEST_F(TitleManagement, DeletingTheTitleInUseTakesTheFirstAndStopsTheTest) {
  WriteCatalogue({"A", "B", "C"}, {"A", "B", "C"});
  // B gets two records where A has one, so the counts checked below cannot be left over from A.
  dir.Write("tango02.txt", TermFileOf("b1") + TermFileOf("b2"));
  state.TermFileName = "tango01.txt";
  state.TestState = test_state::kRunning;
  editing.termFile = "tango01.txt";
  editing.title = Padded("A", kTitleWidth);
  editing.position = 1;
  review.last = TestLog{Padded("A", kTitleWidth), "tango01.txt", {}, {}, 0, 0};
  screen.SetCaption(controls::LstTitol, Padded("A", kTitleWidth));
  ASSERT_TRUE(Delete(1));
  // The first title is now B, under 01: the same file name, another title.
  EXPECT_EQ(state.TermFileName, "tango01.txt");
  EXPECT_EQ(state.RecordCount, 2);
  EXPECT_EQ(state.TestState, test_state::kMustStart);
  EXPECT_EQ(screen.Caption(controls::LstTitol), Padded("B", kTitleWidth));
  EXPECT_EQ(screen.Caption(controls::TotalSu), "2");
  EXPECT_EQ(screen.Caption(controls::txtMondaiSu), "2");
  EXPECT_EQ(editing.title, Padded("B", kTitleWidth));
  EXPECT_EQ(editing.recordCount, 2);
  EXPECT_TRUE(editing.recordsMoved) << "the record window must stand at the free position";
  EXPECT_FALSE(review.last) << "the review's records are gone";
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_EQ(screen.messages[0].text, "タイトル [A] を削除しました\n使うタイトルは タイトル [B] になりました");
}

// Nothing of the deleted title's test stays on show, as at a start without titles.
TEST_F(TitleManagement, DeletingTheOnlyTitleLeavesNoneInUse) {
  WriteCatalogue({"A"}, {"A"});
  state.TermFileName = "tango01.txt";
  editing.termFile = "tango01.txt";
  screen.SetCaption(controls::LstTitol, Padded("A", kTitleWidth));
  // Filled beforehand, so that the empty captions checked after the deletion show that they were
  // cleared and not merely never set.
  for (const std::string_view shown : {controls::MONDAI, controls::txtMondaiSu, controls::txtCuiMonSu,
                                       controls::txtSeikaiSu, controls::lblMsgOut}) {
    screen.SetCaption(shown, "2");
  }
  screen.SetCaption(controls::ChoiceButton(20), "a choice");
  screen.ShowPicture(controls::imgOpr, "./FACE02.ICO");
  ASSERT_TRUE(Delete(1));
  EXPECT_EQ(state.TermFileName, "");
  EXPECT_EQ(state.RecordCount, 0);
  EXPECT_EQ(editing.termFile, "");
  EXPECT_EQ(screen.Caption(controls::LstTitol), "");
  for (const std::string_view shown : {controls::MONDAI, controls::txtMondaiSu, controls::txtCuiMonSu,
                                       controls::txtSeikaiSu, controls::lblMsgOut}) {
    EXPECT_EQ(screen.Caption(shown), "") << shown;
  }
  EXPECT_EQ(screen.Caption(controls::ChoiceButton(20)), "");
  EXPECT_EQ(screen.pictures[std::string(controls::imgOpr)], "");
  EXPECT_EQ(screen.Caption(controls::TotalSu), "0");
  // The catalogue stays as an empty file; it is not removed with its last title.
  EXPECT_EQ(dir.Read("tatol.txt"), "");
}

// The second record stands at position 2 but is numbered 05. Deletion relies on number and
// position agreeing for the whole catalogue, so it is refused even though the title to delete, 01,
// is itself in its place, and before any question is asked.
TEST_F(TitleManagement, ACatalogueWhoseNumbersAreNotTheirPositionsIsNotRenumbered) {
  dir.Write("tatol.txt", TitleBytes("01", "A") + TitleBytes("05", "B") + TitleBytes("03", "C"));
  dir.Write("tango05.txt", TermFileOf("B"));
  const Files before = faults::Snapshot(dir.path());
  EXPECT_FALSE(Delete(1));
  EXPECT_EQ(faults::Snapshot(dir.path()), before);
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_NE(screen.messages[0].text.find("番号が「05」で、順番と合わないため、削除できません"),
            std::string::npos);
  EXPECT_TRUE(screen.questions.empty());
}

TEST_F(TitleManagement, ATitleChangedSinceItWasListedIsRefused) {
  WriteCatalogue({"A", "B"}, {"A", "B"});
  // Taken before the catalogue is written again. Number 02 still exists afterwards but belongs to
  // X, so a check of the number alone would rename or delete the wrong title.
  const TitleRecord listed = Listed(2);
  WriteCatalogue({"A", "X"}, {"A", "X"});
  const Files before = faults::Snapshot(dir.path());
  EXPECT_FALSE(Guarded(screen, [&] { RenameTitle(context, listed, "Y"); }));
  EXPECT_FALSE(Guarded(screen, [&] { DeleteTitle(context, listed); }));
  EXPECT_EQ(faults::Snapshot(dir.path()), before);
  ASSERT_EQ(screen.messages.size(), 2u);
  EXPECT_EQ(screen.messages[1].text,
            "タイトル [B] はタイトル一覧 tatol.txt にもうありません。一覧を読み直しました");
}

// --- renaming ---

TEST_F(TitleManagement, RenameRewritesOnlyTheTitleFieldAndTheBoxesFollow) {
  WriteCatalogue({"Fruits", "Birds", "Trees"}, {"Fruits", "Birds", "Trees"});
  const Files before = faults::Snapshot(dir.path());
  state.TermFileName = "tango02.txt";
  editing.termFile = "tango02.txt";
  editing.title = Padded("Birds", kTitleWidth);
  screen.SetCaption(controls::LstTitol, Padded("Birds", kTitleWidth));
  // The new name is given in UTF-8 and stored in CP932, where this character is the two bytes 92
  // B9.
  ASSERT_TRUE(Guarded(screen, [&] { RenameTitle(context, Listed(2), "鳥"); }));

  Files expected = before;
  expected["tatol.txt"] =
      TitleBytes("01", "Fruits") + TitleBytes("02", "\x92\xb9") + TitleBytes("03", "Trees");
  EXPECT_EQ(faults::Snapshot(dir.path()), expected);
  // The character fills two columns of the field but three bytes of UTF-8, so the blanks are
  // counted from its stored width, kTitleWidth - 2.
  const std::string renamed = "鳥" + std::string(kTitleWidth - 2, ' ');
  EXPECT_EQ(screen.Caption(controls::LstTitol), renamed);
  EXPECT_EQ(TitleBox(),
            (std::vector<std::string>{Padded("Fruits", kTitleWidth), renamed, Padded("Trees", kTitleWidth)}));
  EXPECT_EQ(editing.title, renamed);
  ASSERT_EQ(screen.changes.size(), 1u);
  // Zero means that no title was deleted, so no number moves.
  EXPECT_EQ(screen.changes[0].deletedTitle, 0);
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_EQ(screen.messages[0].text, "タイトル [Birds] の名前を [鳥] に変更しました");
}

TEST_F(TitleManagement, RenameOfATitleNotInUseLeavesTheTitleBoxText) {
  WriteCatalogue({"Fruits", "Birds"}, {"Fruits", "Birds"});
  state.TermFileName = "tango01.txt";
  screen.SetCaption(controls::LstTitol, Padded("Fruits", kTitleWidth));
  ASSERT_TRUE(Guarded(screen, [&] { RenameTitle(context, Listed(2), "Animals"); }));
  // Title 01 is in use and 02 is renamed, so the box's text must not jump to the new name.
  EXPECT_EQ(screen.Caption(controls::LstTitol), Padded("Fruits", kTitleWidth));
  EXPECT_EQ(dir.Read("tatol.txt"), TitleBytes("01", "Fruits") + TitleBytes("02", "Animals"));
}

TEST_F(TitleManagement, ALongNameIsCutAtAWholeCharacterAndSaidSo) {
  WriteCatalogue({"A"}, {"A"});
  // 29 half-width letters and a full-width one: the last does not fit whole.
  ASSERT_TRUE(Guarded(screen, [&] { RenameTitle(context, Listed(1), std::string(29, 'x') + "語"); }));
  // 29 columns and 2 more make 31, one over the 30 that the message names. Half a character cannot
  // be stored, so the name ends after the letters; the rename still succeeds, and the message adds
  // that it was shortened.
  EXPECT_EQ(dir.Read("tatol.txt"), TitleBytes("01", std::string(29, 'x')));
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_EQ(screen.messages[0].text,
            "タイトル [A] の名前を [" + std::string(29, 'x') +
                "] に変更しました\n"
                "タイトル名が長いため、半角30文字、全角15文字までに縮めて登録しました");
}

// A name that must be refused, as typed in UTF-8. Each is tried on title 01, and the folder must
// stay as it was.
struct RefusedName {
  const char* name;
  std::string typed;
  std::string told;  // part of the message
};

void PrintTo(const RefusedName& c, std::ostream* out) { *out << c.name; }

class RenameRefusal : public TitleManagement, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RenameRefusal, WritesNothingAndSaysWhy) {
  WriteCatalogue({"Fruits", "Birds of the world: AB"}, {"Fruits"});
  const Files before = faults::Snapshot(dir.path());
  EXPECT_FALSE(Guarded(screen, [&] { RenameTitle(context, Listed(1), GetParam().typed); }));
  EXPECT_EQ(faults::Snapshot(dir.path()), before);
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_NE(screen.messages[0].text.find(GetParam().told), std::string::npos) << screen.messages[0].text;
}

// "Birds of the world: " is exactly 20 characters long, so the names ending in AB and XY differ
// only from the 21st on and count as the same title.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameRefusal,
    testing::Values(
        RefusedName{"empty", "", "タイトル名が入力されていません"},
        RefusedName{"blank", "   ", "タイトル名が入力されていません"},
        RefusedName{"not_cp932", "🦉", "保存できない文字です"},
        // The same first 20 characters as title 02: a look-up could not tell them apart.
        RefusedName{"same_identity_as_another", "Birds of the world: XY",
                    "番号 02 の タイトル [Birds of the world: AB] と最初の20文字が同じため、区別できません"}),
    [](const testing::TestParamInfo<RefusedName>& info) { return std::string(info.param.name); });

// The rule of the first 20 characters holds against the other titles only. Compared with its own
// old name, a title could never have just its ending changed.
TEST_F(TitleManagement, ANameOfTheSameIdentityAsItsOwnIsTaken) {
  WriteCatalogue({"Birds of the world: AB"}, {});
  ASSERT_TRUE(Guarded(screen, [&] { RenameTitle(context, Listed(1), "Birds of the world: XY"); }));
  EXPECT_EQ(dir.Read("tatol.txt"), TitleBytes("01", "Birds of the world: XY"));
}

// --- the record window after a change of titles ---

TEST_F(TitleManagement, TheRecordWindowShowsItsTitleAgainAfterAChange) {
  WriteCatalogue({"A", "B"}, {"A", "B"});
  ASSERT_TRUE(OpenFirstTitle(recordWindow));
  ASSERT_TRUE(Delete(1));
  // Following the change updates what the window edits; this call then puts it on the window's
  // screen, so it must come before the captions are read.
  ShowMovedRecords(recordWindow);
  EXPECT_EQ(recordScreen.Caption(maintenance_controls::DataTatol), Padded("B", kTitleWidth));
  EXPECT_EQ(recordScreen.Caption(maintenance_controls::LstTitol), Padded("B", kTitleWidth));
  EXPECT_EQ(recordScreen.lists[std::string(maintenance_controls::LstTitol)],
            std::vector<std::string>{Padded("B", kTitleWidth)});
  // B's file holds one record, so the free position after it is 2, shown in two columns.
  EXPECT_EQ(recordScreen.Caption(maintenance_controls::txtSansyo), " 2");
  // A write lands in B's file, the one the window shows.
  ASSERT_TRUE(AppendRecord(recordWindow, {editing.title, "owl", "fukurou"}));
  // Before the deletion tango01.txt was A's file. The new record must follow B's own there, which
  // shows that the window writes under the new number.
  EXPECT_EQ(dir.Read("tango01.txt"), TermFileOf("B") + TermBytes("owl", "fukurou"));
}

}  // namespace
}  // namespace pokopen
