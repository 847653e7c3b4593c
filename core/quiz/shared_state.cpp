#include "core/quiz/shared_state.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/files/intent_journal.h"
#include "core/files/interrupted_writes.h"
#include "core/files/pending_work.h"
#include "core/main_controls.h"
#include "core/screen.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"

namespace pokopen {

namespace {

// A running test reads only the term file it started on: once another file
// is in use, the test stops as a title pick stops it.
void StopTestIfSwitched(SharedState& state, std::string_view previous) {
  if (state.TermFileName != previous && state.TestState == test_state::kRunning) {
    state.TestState = test_state::kMustStart;
  }
}

// Control codes as "?", so a number read from a damaged file shows whole.
std::string Printable(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c >= 0 && (c < ' ' || c == 0x7F); }, '?');
  return text;
}

// Makes the named file the term file in use and counts its records. When the
// count fails, the term file in use stays as it was.
void UseTermFile(SharedState& state, std::string fileName) {
  std::string previous = std::exchange(state.TermFileName, std::move(fileName));
  try {
    state.RecordCount = CountTerms(state.TermFileName);
  } catch (...) {
    state.TermFileName = std::move(previous);
    throw;
  }
  StopTestIfSwitched(state, previous);
}

}  // namespace

const std::string& AnswerSide(const TermRecord& record, ask_mode::Code askMode) {
  return askMode == ask_mode::kContent ? record.term : record.content;
}

const std::string& QuestionSide(const TermRecord& record, ask_mode::Code askMode) {
  return askMode == ask_mode::kContent ? record.content : record.term;
}

std::int16_t DefaultQuestionCount(std::int32_t recordCount) {
  return static_cast<std::int16_t>(std::min<std::int32_t>(recordCount, kDefaultQuestionLimit));
}

void StartUp(Context& context) {
  SharedState& state = context.state;
  Screen& screen = context.screen;
  // The fixed defaults and the counters of no records first, so they hold
  // even when the catalogue or the first term file cannot be read.
  state.AskMode = ask_mode::kTerm;
  state.RestartRequired = restart_required::kNormal;
  state.HintMode = hint_mode::kOff;
  state.ChoiceCount = kDefaultChoiceCount;
  state.RecordCount = 0;
  screen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
  screen.SetCaption(controls::LblTakusu, ChoiceCountCaption(state.ChoiceCount));

  // What a run killed half-way left is finished or taken back before anything is read.
  for (const std::string& note : FinishInterruptedWrites()) screen.ShowMessage(note, kMessageTitle);

  ShowTitleList(screen, controls::LstTitol);
  const TitleRecord first = ReadTitle(1);
  screen.SetCaption(controls::LstTitol, IsEndMarker(first) ? std::string() : first.title);

  // An empty catalogue has no term file to open: none is in use and it has no
  // records. Nor is one opened that unfinished work may still change or that
  // would have to be made meanwhile.
  const std::optional<std::string> fileName = TermFileNameOf(first);
  const std::optional<PendingWork> pending = fileName ? FindPendingWork() : std::nullopt;
  if (pending && (pending->files.contains(*fileName) || !TermFileExists(*fileName))) {
    state.TermFileName.clear();
    state.RecordCount = 0;
    screen.ShowMessage(pending->what + "が、まだ終わっていないため、タイトル [" +
                           std::string(WithoutTrailingBlanks(first.title)) + "] を開かずに起動しました。\n" +
                           pending->next,
                       kMessageTitle);
  } else if (fileName) {
    UseTermFile(state, *fileName);
  } else {
    state.TermFileName.clear();
    state.RecordCount = 0;
  }

  state.QuestionCount = DefaultQuestionCount(state.RecordCount);
  screen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
}

void SwitchTermFile(SharedState& state, std::string fileName) {
  const std::string previous = std::exchange(state.TermFileName, std::move(fileName));
  StopTestIfSwitched(state, previous);
}

void UseTitle(Context& context, std::string_view title) {
  const TitleRecord found = FindTitle(title);
  const std::optional<std::string> fileName = TermFileNameOf(found);
  const std::string shown = "タイトル [" + std::string(WithoutTrailingBlanks(title)) + "] ";
  if (IsEndMarker(found)) throw Refusal(shown + "が見つかりません");
  // Listed, but under a number that names no term file ("00", "1 ", "ab").
  if (!fileName) {
    throw Refusal(shown + "の番号「" + Printable(found.number) +
                  "」は 01 から 99 の2桁の数字ではないため、使えません");
  }
  RequireUntouchedByPendingWork(context, *fileName);
  UseTermFile(context.state, *fileName);
}

void SelectTitle(Context& context, std::string_view picked) {
  SharedState& state = context.state;
  Screen& screen = context.screen;
  UseTitle(context, picked);
  state.CorrectCount = 0;
  state.QuestionNumber = 0;
  state.QuestionCount = DefaultQuestionCount(state.RecordCount);

  screen.SetCaption(controls::txtMondaiSu, PlainNumber(state.QuestionCount));
  screen.SetCaption(controls::txtSeikaiSu, PlainNumber(state.CorrectCount));
  screen.SetCaption(controls::txtCuiMonSu, PlainNumber(state.QuestionNumber));
  screen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
  state.TestState = test_state::kMustStart;
  screen.ShowMessage(kStartFromMenuMessage, kMessageTitle);
}

void ShowTitleList(Screen& screen, std::string_view listControl) {
  screen.AppendListEntries(listControl, TitleList());
}

std::optional<std::string> FollowTitleDeletion(Context& context, int deleted) {
  SharedState& state = context.state;
  if (context.review.last && !FollowDeletedTitle(context.review.last->termFileName, deleted)) {
    context.review = TestReview{};  // its records are gone
  }
  if (FollowDeletedTitle(state.TermFileName, deleted)) return std::nullopt;
  return PutFirstTitleInUse(context);
}

std::string PutFirstTitleInUse(Context& context) {
  SharedState& state = context.state;
  // Whatever named the old title's file names none first, so that no read
  // that fails afterwards leaves it naming the file of the title now there.
  state.TermFileName.clear();
  state.RecordCount = 0;
  if (state.TestState == test_state::kRunning) state.TestState = test_state::kMustStart;
  const TitleRecord first = ReadTitle(1);
  const std::optional<std::string> fileName = TermFileNameOf(first);
  state.RecordCount = fileName ? CountTerms(*fileName) : 0;
  state.TermFileName = fileName.value_or("");
  state.QuestionCount = DefaultQuestionCount(state.RecordCount);
  return fileName ? first.title : std::string();
}

void ShowDataChanged(Context& main, const DataChange& change) {
  const SharedState& state = main.state;
  Screen& screen = main.screen;
  if (change.of == DataChange::Of::kRecords) {
    if (change.termFileName == state.TermFileName)
      screen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
    return;
  }
  // A title made is listed by the operation that made it, as it was typed.
  if (change.of == DataChange::Of::kTitlesAdded) return;
  screen.ClearList(controls::LstTitol);
  ShowTitleList(screen, controls::LstTitol);
  if (change.deletedTitle == 0 && !change.replaced) return;
  const std::optional<TitleRecord> inUse = TitleOfTermFile(state.TermFileName);
  screen.SetCaption(controls::LstTitol, inUse ? inUse->title : std::string());
  screen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
  if (inUse) {
    screen.SetCaption(controls::txtMondaiSu, PlainNumber(state.QuestionCount));
    return;
  }
  // No title left: nothing of a test stays on show, as at a start without titles.
  for (const std::string_view shown :
       {controls::MONDAI, controls::HINT, controls::HINTNAME, controls::lblMsgOut, controls::txtMondaiSu,
        controls::txtCuiMonSu, controls::txtSeikaiSu}) {
    screen.SetCaption(shown, "");
  }
  screen.ShowPicture(controls::imgOpr, "");
  for (int button = 1; button <= controls::kChoiceButtons; ++button) {
    screen.SetCaption(controls::ChoiceButton(button), "");
  }
}

namespace {

// Tries once more to settle unfinished work; the state follows a deletion
// it finished, and the windows that show data read them again.
std::string TrySettling(Context& context) {
  const SettledWork settled = SettlePendingWork();
  if (settled.finishedDeletion != 0) FollowTitleDeletion(context, settled.finishedDeletion);
  if (settled.changedData) context.screen.DataChanged(TitlesChanged(settled.finishedDeletion));
  return settled.told;
}

// What came of the try goes before the refusal, in one message, when work
// is left that stops what the user asked; it is shown on its own when the
// try settled everything. Work that is left but stops nothing was told of
// when it was left, and is not told again at every pick.
void Tell(Screen& screen, const std::string& told, const std::optional<PendingWork>& pending,
          const std::optional<std::string>& refusal) {
  if (refusal) throw Refusal(told + *refusal);
  if (!pending && !told.empty()) screen.ShowMessage(told.substr(0, told.size() - 2), kMessageTitle);
}

}  // namespace

void RequireNoPendingWork(Context& context) {
  if (!WorkIsPending()) return;
  const std::string told = TrySettling(context);
  const std::optional<PendingWork> pending = FindPendingWork();
  Tell(context.screen, told, pending,
       pending ? std::optional<std::string>(
                     pending->what + "が、まだ終わっていないため、作業フォルダーには書き込みません。\n" +
                     pending->next)
               : std::nullopt);
}

void RequireUntouchedByPendingWork(Context& context, std::string_view termFileName) {
  if (!JournalExists()) return;
  const std::string told = TrySettling(context);
  const std::optional<PendingWork> pending = FindPendingWork();
  const bool touched = pending && pending->files.contains(std::string(termFileName));
  Tell(context.screen, told, pending,
       touched ? std::optional<std::string>(
                     pending->what + "が、まだ終わっていないため、その途中の用語ファイル " +
                     std::string(termFileName) + " のタイトルは使えません。\n" + pending->next)
               : std::nullopt);
}

std::string ChoiceCountCaption(std::int64_t choiceCount) { return BlankLedNumber(choiceCount) + "択問題"; }

std::vector<TitleRecord> TitlesInUseFirst(const SharedState& state) {
  std::vector<TitleRecord> titles;
  for (int n = 1; n <= kTitleListLimit; ++n) {
    TitleRecord record = ReadTitle(n);
    if (IsEndMarker(record)) break;
    titles.push_back(std::move(record));
  }
  const auto inUse = std::find_if(titles.begin(), titles.end(), [&](const TitleRecord& record) {
    return !state.TermFileName.empty() && TermFileNameOf(record) == state.TermFileName;
  });
  if (inUse != titles.end()) std::rotate(titles.begin(), inUse, inUse + 1);
  return titles;
}

}  // namespace pokopen
