#include "core/record_maintenance.h"

#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/errors.h"
#include "core/main_controls.h"
#include "core/numbers.h"
#include "core/shared_state.h"
#include "core/text_checks.h"
#include "ui/toolkit.h"

namespace pokopen {

namespace names = maintenance_controls;

namespace {

// The title's term file becomes the one in use; refused when the record
// names none (a title no longer in the catalogue, or a spoilt number).
void UseTermFileOf(SharedState& state, const TitleRecord& record, std::string_view title) {
  const auto termFile = TermFileNameOf(record);
  if (!termFile) {
    throw Refusal("タイトル名 [" + std::string(title) + "] は登録されていません");
  }
  state.TermFileName = *termFile;
}

void ShowRecordCount(const SharedState& state, Toolkit& window) {
  window.SetCaption(names::txtWrite, BlankLedNumber(state.RecordCount));
}

// Counts the term file in use and stands at the free position after its last record.
void StandAtFreePosition(SharedState& state, Toolkit& window) {
  state.RecordCount = CountTerms(state);
  state.EditPosition = state.RecordCount + 1;
  ShowRecordCount(state, window);
  window.SetCaption(names::txtSansyo, BlankLedNumber(state.EditPosition));
}

void ClearTextBoxes(Toolkit& window) {
  window.SetCaption(names::txtEigo, "");
  window.SetCaption(names::txtJapan, "");
}

void ShowRecordAt(SharedState& state, Toolkit& window, std::int32_t position) {
  const TermRecord record = ReadTerm(state, position).record;
  window.SetCaption(names::txtEigo, record.term);
  window.SetCaption(names::txtJapan, record.content);
  window.SetCaption(names::DataTatol, window.Caption(names::LstTitol));
  window.SetCaption(names::txtSansyo, BlankLedNumber(position));
  state.EditPosition = position;
}

TermRecord RecordFromTextBoxes(const Toolkit& window) {
  TermRecord record = BlankTermRecord();
  record.term = window.Caption(names::txtEigo);
  record.content = window.Caption(names::txtJapan);
  return record;
}

// The text boxes become the record being edited, written at the position.
void WriteEditItem(SharedState& state, const Toolkit& window, std::int32_t position) {
  state.EditItem = RecordFromTextBoxes(window);
  WriteTerm(state, position, state.EditItem);
}

}  // namespace

bool OpenFirstTitle(SharedState& state, Toolkit& window) {
  const TitleRecord first = ReadTitle(1);
  if (IsEndMarker(first)) return false;
  UseTermFileOf(state, first, first.title);
  StandAtFreePosition(state, window);
  ClearTextBoxes(window);
  return true;
}

void LoadMaintenanceTitles(Toolkit& window) {
  LoadTitleList(window, names::LstTitol);
  const TitleRecord first = ReadTitle(1);
  window.SetCaption(names::LstTitol, IsEndMarker(first) ? std::string() : first.title);
}

void PickMaintenanceTitle(SharedState& state, Toolkit& window) {
  const std::string title = window.Caption(names::LstTitol);
  UseTermFileOf(state, FindTitle(title), title);
  StandAtFreePosition(state, window);
  ClearTextBoxes(window);
  window.SetCaption(names::DataTatol, "");
}

void ShowPreviousRecord(SharedState& state, Toolkit& window) {
  const std::int32_t previous = state.EditPosition - 1;
  if (previous > 0) {
    ShowRecordAt(state, window, previous);
    return;
  }
  window.Beep();
  state.EditPosition = 0;
}

void ShowNextRecord(SharedState& state, Toolkit& window) {
  const std::int32_t next = state.EditPosition + 1;
  if (next <= state.RecordCount) {
    ShowRecordAt(state, window, next);
    return;
  }
  window.Beep();
  state.EditPosition = state.RecordCount + 1;
}

bool ReplaceRecord(SharedState& state, Toolkit& window) {
  // Position 0 lies before the first record; a position past the free one
  // would leave a gap of bytes that are no record at all.
  const std::int32_t position = state.EditPosition;
  if (position < 1 || position > CountTerms(state) + 1) {
    window.Beep();
    return false;
  }
  WriteEditItem(state, window, position);
  // Counted again from the file, so a record written at the free position
  // is counted and the next append goes after it.
  state.RecordCount = CountTerms(state);
  ShowRecordCount(state, window);
  return true;
}

bool AppendRecord(SharedState& state, Toolkit& window) {
  if (IsBlank(window.Caption(names::txtEigo)) || IsBlank(window.Caption(names::txtJapan))) {
    return false;
  }
  // The file's own count: the term file in use may have been switched
  // elsewhere (title creation does not count it) since this window counted.
  WriteEditItem(state, window, CountTerms(state) + 1);
  StandAtFreePosition(state, window);
  ClearTextBoxes(window);
  return true;
}

void ShowRecordCountOnMainWindow(const SharedState& state, Toolkit& mainWindow) {
  mainWindow.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
}

}  // namespace pokopen
