#include "core/record_maintenance.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/context.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/main_controls.h"
#include "core/numbers.h"
#include "core/screen.h"
#include "core/shared_state.h"
#include "core/text_checks.h"

namespace pokopen {

namespace names = maintenance_controls;

namespace {

void ShowRecordCount(const SharedState& state, Screen& screen) {
  screen.SetCaption(names::txtWrite, BlankLedNumber(state.RecordCount));
}

// The counter always shows the position a write of "データ更新" goes to.
void StandAt(SharedState& state, Screen& screen, std::int32_t position) {
  state.EditPosition = position;
  screen.SetCaption(names::txtSansyo, BlankLedNumber(position));
}

// Stands at the free position after the last record, with the counts on show.
void StandAtFreePosition(SharedState& state, Screen& screen) {
  ShowRecordCount(state, screen);
  StandAt(state, screen, state.RecordCount + 1);
}

void ClearTextBoxes(Screen& screen) {
  screen.SetCaption(names::txtEigo, "");
  screen.SetCaption(names::txtJapan, "");
}

// The title the window shows is that of the term file now in use.
void NoteTitleShown(SharedState& state) { state.EditTermFile = state.TermFileName; }

// The listed title whose term file is the named one; empty when none is.
std::string TitleOfTermFile(std::string_view fileName) {
  for (int n = 1; n <= kTitleLookupLimit; ++n) {
    const TitleRecord record = ReadTitle(n);
    if (IsEndMarker(record)) break;
    if (TermFileNameOf(record) == fileName) return record.title;
  }
  return "";
}

// True when a write would land where the window says: the term file in use
// is that of the title on show, and the counter shows EditPosition. Other
// windows switch the shared term file (a test start, title creation, a
// title pick) and a title pick in the main window moves the position.
bool ShowsWhereWritesGo(const SharedState& state, Screen& screen) {
  return state.TermFileName == state.EditTermFile &&
         TextValue(screen.Caption(names::txtSansyo)) == state.EditPosition;
}

// Shows where a write now goes: the title of the term file in use, its count
// and the position, kept within its records. What is typed stays.
void ShowWhereWritesGo(SharedState& state, Screen& screen) {
  state.RecordCount = CountTerms(state.TermFileName);
  const std::string title = TitleOfTermFile(state.TermFileName);
  screen.SetCaption(names::LstTitol, title);
  screen.SetCaption(names::DataTatol, title);
  NoteTitleShown(state);
  ShowRecordCount(state, screen);
  StandAt(state, screen, std::clamp(state.EditPosition, 0, state.RecordCount + 1));
}

// Before a step that reads: when another window switched the term file, the
// window first shows the title it now reads from.
void FollowSwitch(SharedState& state, Screen& screen) {
  if (!ShowsWhereWritesGo(state, screen)) ShowWhereWritesGo(state, screen);
}

// Before a write: when the window did not show where it would land, nothing
// is written; the window shows where it now would land, and says so.
void RefuseUnlessShownWhereWritesGo(SharedState& state, Screen& screen, bool atPosition) {
  if (ShowsWhereWritesGo(state, screen)) return;
  ShowWhereWritesGo(state, screen);
  const std::string title(WithoutTrailingBlanks(screen.Caption(names::DataTatol)));
  const std::string target = atPosition ? " のレコード番号" + BlankLedNumber(state.EditPosition) : "";
  throw Refusal("ほかの画面でタイトルが切り替えられたため、書き込みませんでした。\n"
                "書き込み先のタイトル [" +
                title + "]" + target + " を表示しました。ここに書き込むときは、もう一度押して下さい");
}

void ShowRecordAt(SharedState& state, Screen& screen, std::int32_t position) {
  const TermRecord record = ReadTerm(state.TermFileName, position);
  // Without the blanks that fill the fields out, so the caret ends after
  // the text; a write fills them out again.
  screen.SetCaption(names::txtEigo, WithoutTrailingBlanks(record.term));
  screen.SetCaption(names::txtJapan, WithoutTrailingBlanks(record.content));
  // The title of the file read, which the title box shows unless a title was
  // typed there and not picked.
  screen.SetCaption(names::DataTatol, TitleOfTermFile(state.TermFileName));
  StandAt(state, screen, position);
}

// The text of a box as its field will hold it. Text longer than the field
// is refused, naming the field, rather than cut where the user cannot see it.
std::string FieldText(Screen& screen, std::string_view box, std::string_view field) {
  const std::string text(WithoutTrailingBlanks(screen.Caption(box)));
  if (cp932::Encode(text).size() > kTermWidth) {
    throw Refusal(std::string(field) + "が長すぎるため、書き込みませんでした。\n" + std::string(field) +
                  "は半角50文字、全角25文字までです");
  }
  return text;
}

// The text boxes become the record being edited, written at the position;
// then the record count is taken from the file again, so a record written
// at the free position is counted and the next append goes after it. Once
// the record is written, a failed count does not make the write a failure
// (the user would write the record twice): the user is told, and the count
// holds at least the record written.
void WriteTextBoxes(SharedState& state, Screen& screen, std::int32_t position) {
  TermRecord item = BlankTermRecord();
  item.term = FieldText(screen, names::txtEigo, "用語名");
  item.content = FieldText(screen, names::txtJapan, "内容");
  state.EditItem = item;
  WriteTerm(state.TermFileName, position, state.EditItem);
  try {
    state.RecordCount = CountTerms(state.TermFileName);
  } catch (const UserError& error) {
    state.RecordCount = std::max(state.RecordCount, position);
    screen.ShowMessage(
        "レコードは書き込みましたが、レコード数を数え直せませんでした。\n" + std::string(error.what()),
        kMessageTitle);
  }
}

}  // namespace

bool OpenFirstTitle(Context& window) {
  const TitleRecord first = ReadTitle(1);
  if (IsEndMarker(first)) return false;
  window.screen.SetCaption(names::LstTitol, first.title);
  UseTitleInBox(window);
  NoteTitleShown(window.state);
  StandAtFreePosition(window.state, window.screen);
  ClearTextBoxes(window.screen);
  return true;
}

void LoadMaintenanceTitles(Context& window) {
  ShowTitleList(window.screen, names::LstTitol);
  const TitleRecord first = ReadTitle(1);
  window.screen.SetCaption(names::LstTitol, IsEndMarker(first) ? std::string() : first.title);
}

void PickMaintenanceTitle(Context& window) {
  UseTitleInBox(window);
  NoteTitleShown(window.state);
  StandAtFreePosition(window.state, window.screen);
  ClearTextBoxes(window.screen);
  window.screen.SetCaption(names::DataTatol, "");
}

void ShowPreviousRecord(Context& window) {
  SharedState& state = window.state;
  FollowSwitch(state, window.screen);
  const std::int32_t previous = state.EditPosition - 1;
  if (previous > 0) {
    ShowRecordAt(state, window.screen, previous);
    return;
  }
  window.screen.Beep();
  StandAt(state, window.screen, 0);
}

void ShowNextRecord(Context& window) {
  SharedState& state = window.state;
  FollowSwitch(state, window.screen);
  // In 64 bits: the free position may be the largest 32-bit number.
  const std::int64_t next = std::int64_t{state.EditPosition} + 1;
  if (next <= state.RecordCount) {
    ShowRecordAt(state, window.screen, static_cast<std::int32_t>(next));
    return;
  }
  window.screen.Beep();
  StandAt(state, window.screen, state.RecordCount + 1);
}

bool ReplaceRecord(Context& window) {
  SharedState& state = window.state;
  RefuseUnlessShownWhereWritesGo(state, window.screen, true);
  // Position 0 lies before the first record; a position past the free one
  // would leave a gap of bytes that are no record at all.
  const std::int32_t position = state.EditPosition;
  if (position < 1 || position > CountTerms(state.TermFileName) + 1) {
    throw Refusal("レコード番号" + BlankLedNumber(position) +
                  " にはレコードがありません。「前データ」か「次データ」で書き込むレコードを表示して下さい");
  }
  WriteTextBoxes(state, window.screen, position);
  ShowRecordCount(state, window.screen);
  return true;
}

bool AppendRecord(Context& window) {
  SharedState& state = window.state;
  Screen& screen = window.screen;
  if (IsBlank(screen.Caption(names::txtEigo)) || IsBlank(screen.Caption(names::txtJapan))) {
    return false;
  }
  RefuseUnlessShownWhereWritesGo(state, screen, false);
  // After the last record the file holds now, whatever count is on show.
  WriteTextBoxes(state, screen, CountTerms(state.TermFileName) + 1);
  StandAtFreePosition(state, screen);
  ClearTextBoxes(screen);
  return true;
}

void ShowRecordCountOnMainWindow(const SharedState& state, Screen& mainScreen) {
  mainScreen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
}

}  // namespace pokopen
