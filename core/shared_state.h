#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/quiz_log.h"

namespace pokopen {

struct Context;
class Screen;

// The codes of the state fields, by field.
namespace ask_mode {
inline constexpr std::int16_t kTerm = 1;     // the term is asked, contents offered
inline constexpr std::int16_t kContent = 2;  // the content is asked, terms offered
}  // namespace ask_mode
namespace hint_mode {
inline constexpr std::int16_t kOff = 11;
inline constexpr std::int16_t kOn = 12;
}  // namespace hint_mode
namespace test_state {
inline constexpr std::int16_t kNone = 0;
inline constexpr std::int16_t kRunning = 8;
inline constexpr std::int16_t kMustStart = 9;
}  // namespace test_state
namespace score_open {
inline constexpr std::int16_t kOpen = 10;
inline constexpr std::int16_t kScored = 20;
}  // namespace score_open
namespace restart_required {
inline constexpr std::int16_t kNormal = 8;
inline constexpr std::int16_t kRequired = 9;
}  // namespace restart_required

// The answer side of a record (the content when the term is asked) and the question side.
const std::string& AnswerSide(const TermRecord& record, std::int16_t askMode);
const std::string& QuestionSide(const TermRecord& record, std::int16_t askMode);

inline constexpr int kListSlots = 501;
inline constexpr int kOrderSlots = 21;

// The one state record of the process, shared by every window. Record
// numbers are held as 32-bit values so term files above 32,767 records work.
struct SharedState {
  std::string TermFileName;
  std::int32_t RecordCount = 0;
  std::int16_t QuestionCount = 0;
  std::int16_t ChoiceCount = 0;
  std::int16_t AskMode = 0;
  std::int16_t HintMode = 0;
  std::int16_t HintChoice = 0;
  std::int16_t CorrectCount = 0;
  std::int16_t QuestionNumber = 0;
  std::int16_t CorrectChoice = 0;
  std::int16_t SelectedChoice = 0;
  std::int16_t ScoreOpen = 0;
  std::int16_t TestState = test_state::kNone;
  std::int16_t RestartRequired = restart_required::kNormal;
  TermRecord CurrentItem = BlankTermRecord();
  std::array<std::int32_t, kListSlots> QuestionList{};
  std::array<std::int32_t, kListSlots> ChoiceList{};
  std::array<std::int32_t, kOrderSlots> ChoiceOrder{};
  std::array<std::int32_t, kListSlots> DrawList{};
  // The record maintenance window's own title, term file, count and
  // position: other windows may switch the term file in use meanwhile, and
  // the window goes on reading and writing the title it shows.
  TermRecord EditItem = BlankTermRecord();
  std::string EditTitle;
  std::string EditTermFile;
  std::int32_t EditRecordCount = 0;
  std::int32_t EditPosition = 0;
  bool EditRecordsMoved = false;  // records of its title were removed elsewhere since it last showed them
  std::string ChosenFile;
  // Counts the renames and deletions of titles, so that a window with a
  // list of titles knows to read it again when it becomes active.
  std::uint32_t TitleListVersion = 0;
  TestReview Review;  // the last test, for its review
};

inline constexpr int kDefaultQuestionLimit = 20;
inline constexpr int kDefaultChoiceCount = 20;

// The question count a title starts with: its records, at most 20.
std::int16_t DefaultQuestionCount(std::int32_t recordCount);

inline constexpr std::string_view kStartFromMenuMessage = "プルダウンメニューのテスト開始から始めて下さい";
inline constexpr std::string_view kMessageTitle = "メッセージ";
// The title of every question box (はい or いいえ).
inline constexpr std::string_view kQuestionTitle = "確認";
inline constexpr std::string_view kRestartMessage = "「ぼこぺんくいず」を一度、終了し、再起動して下さい";

// Run while the main window loads: fills its title box from the catalogue,
// takes the first title's term file and sets the defaults.
void StartUp(Context& context);

// Run when the user picks an entry of the main window's title box. The
// record maintenance window keeps its own title and position.
void SelectTitle(Context& context);

// Makes the named file the term file in use; every window that changes it
// comes here or through UseTitleInBox. The term file is shared: a running
// test reads only the file it started on, so a switch to another file stops
// it as a title pick does (TestState 9, and check and next ask for a new
// start from the menu).
void SwitchTermFile(SharedState& state, std::string fileName);

// Looks the text of the main window's title box up in the catalogue and makes
// that title's term file the one in use, with its record count, as
// SwitchTermFile does. Throws Refusal, changing nothing, when the catalogue
// does not hold the title or holds it under a number that names no term file.
void UseTitleInBox(Context& context);

// Appends the catalogue's titles (TitleList) to the list of the named combo box.
void ShowTitleList(Screen& screen, std::string_view listControl);

// " 20択問題": the choice count as the main window's LblTakusu shows it.
std::string ChoiceCountCaption(std::int64_t choiceCount);

}  // namespace pokopen
