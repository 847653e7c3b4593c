#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/catalogue.h"
#include "core/quiz/quiz_log.h"
#include "core/quiz/state_codes.h"
#include "core/screen.h"

namespace pokopen {

struct Context;

// The answer side of a record (the content when the term is asked) and the question side.
const std::string& AnswerSide(const TermRecord& record, ask_mode::Code askMode);
const std::string& QuestionSide(const TermRecord& record, ask_mode::Code askMode);

inline constexpr int kListSlots = 501;
inline constexpr int kOrderSlots = 21;

// The one state record of the process, shared by every window. Record
// numbers are held as 32-bit values so term files above 32,767 records work.
struct SharedState {
  std::string TermFileName;
  std::int32_t RecordCount = 0;
  std::int16_t QuestionCount = 0;
  std::int16_t ChoiceCount = 0;
  ask_mode::Code AskMode{};
  hint_mode::Code HintMode{};
  hint_mode::Code HintChoice{};
  std::int16_t CorrectCount = 0;
  std::int16_t QuestionNumber = 0;
  std::int16_t CorrectChoice = 0;
  std::int16_t SelectedChoice = 0;
  score_open::Code ScoreOpen{};
  test_state::Code TestState = test_state::kNone;
  restart_required::Code RestartRequired = restart_required::kNormal;
  TermRecord CurrentItem = BlankTermRecord();
  std::array<std::int32_t, kListSlots> QuestionList{};
  std::array<std::int32_t, kListSlots> ChoiceList{};
  std::array<std::int32_t, kOrderSlots> ChoiceOrder{};
  std::array<std::int32_t, kListSlots> DrawList{};
};

// How a drawn question sits in the lists. ChoiceList slot 0 holds the
// answer's record and slots 1 to ChoiceCount - 1 the other choices; button
// i + 1 offers ChoiceList slot ChoiceOrder[i] - 1 (0: none drawn for it).
inline std::int32_t& AnswerRecord(SharedState& state) { return state.ChoiceList[0]; }
inline std::int32_t AnswerRecord(const SharedState& state) { return state.ChoiceList[0]; }
inline std::span<std::int32_t> OtherChoices(SharedState& state) {
  return std::span(state.ChoiceList).subspan(1, static_cast<std::size_t>(std::max(state.ChoiceCount - 1, 0)));
}
inline std::span<const std::int32_t> OtherChoices(const SharedState& state) {
  return std::span(state.ChoiceList).subspan(1, static_cast<std::size_t>(std::max(state.ChoiceCount - 1, 0)));
}
// Whether button i + 1 offers the answer.
inline bool OffersAnswer(const SharedState& state, int i) { return state.ChoiceOrder[i] == 1; }
// The record of the question to be asked next: QuestionNumber counts those shown.
inline std::int32_t NextQuestionRecord(const SharedState& state) {
  return state.QuestionList[state.QuestionNumber];
}

inline constexpr int kDefaultQuestionLimit = 20;
inline constexpr int kDefaultChoiceCount = 20;

// The question count a title starts with: its records, at most 20.
std::int16_t DefaultQuestionCount(std::int32_t recordCount);

inline constexpr std::string_view kStartFromMenuMessage = "プルダウンメニューのテスト開始から始めて下さい";
// What every window that lists titles says when the catalogue holds none.
inline constexpr std::string_view kNoTitlesMessage =
    "タイトルがありません。データメンテでタイトルを作成して下さい";
inline constexpr std::string_view kRestartMessage = "「ぼこぺんくいず」を一度、終了し、再起動して下さい";

// Run while the main window loads: fills its title box from the catalogue,
// takes the first title's term file and sets the defaults.
void StartUp(Context& context);

// The titles the catalogue lists (its first 100), the title whose term file
// is in use first, the others in catalogue order: what a window that offers
// the titles to pick from lists.
std::vector<TitleRecord> TitlesInUseFirst(const SharedState& state);

// Run when the user picks an entry of the main window's title box, with the
// entry's text. The record maintenance window keeps its own title and position.
void SelectTitle(Context& context, std::string_view picked);

// Makes the named file the term file in use; every window that changes it
// comes here or through UseTitle. The term file is shared: a running
// test reads only the file it started on, so a switch to another file stops
// it as a title pick does (TestState 9, and check and next ask for a new
// start from the menu).
void SwitchTermFile(SharedState& state, std::string fileName);

// Looks a title (what a title box holds) up in the catalogue and makes that
// title's term file the one in use, with its record count, as
// SwitchTermFile does. Throws Refusal, changing nothing, when the catalogue
// does not hold the title or holds it under a number that names no term file.
void UseTitle(Context& context, std::string_view title);

// Appends the catalogue's titles (TitleList) to the list of the named combo
// box, all in one call.
void ShowTitleList(Screen& screen, std::string_view listControl);

// After title number deleted left the catalogue and every later title moved
// down one number with its term file: the term file in use and the review
// follow. When the title in use was the one deleted, a running test stops
// and the first title is put in use, as at start-up: gives its title then
// (empty for none), nothing when the title in use stayed. Reads the
// catalogue and the first title's term file, and may throw.
std::optional<std::string> FollowTitleDeletion(Context& context, int deleted);

// Stops a running test and puts the catalogue's first title in use, as at
// start-up; gives its title (empty for none). Reads the catalogue and the
// title's term file, and may throw.
std::string PutFirstTitleInUse(Context& context);

// The main window once an operation changed data: after titles were renamed
// or deleted its title box lists them as they are now, keeping its text, and
// after a deletion
// shows the title in use, with its record and question counts; its record
// count follows a change of the records of the term file in use.
void ShowDataChanged(Context& main, const DataChange& change);

// Run before every write to the working folder. Unfinished work is first
// finished or taken back, the state following what that changed; while some
// is left, throws Refusal saying what it is and what becomes of it, after
// what the try came to. When it settled everything, what it came to is shown.
void RequireNoPendingWork(Context& context);

// Run before the term file of a title is read to put it in use: settles
// unfinished work as above, then throws Refusal while it may still change
// that file. Work left that does not stop this was told of when it was left.
void RequireUntouchedByPendingWork(Context& context, std::string_view termFileName);

// " 20択問題": the choice count as the main window's LblTakusu shows it.
std::string ChoiceCountCaption(std::int64_t choiceCount);

}  // namespace pokopen
