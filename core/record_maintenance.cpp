#include "core/record_maintenance.h"

#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/context.h"
#include "core/main_controls.h"
#include "core/numbers.h"
#include "core/shared_state.h"
#include "core/text_checks.h"
#include "ui/toolkit.h"

namespace pokopen {

namespace names = maintenance_controls;

namespace {

void ShowRecordCount(const SharedState& state, Toolkit& window) {
  window.SetCaption(names::txtWrite, BlankLedNumber(state.RecordCount));
}

// Stands at the free position after the last record, with the counts on show.
void StandAtFreePosition(SharedState& state, Toolkit& window) {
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

// The text boxes become the record being edited, written at the position;
// then the record count is taken from the file again, so a record written
// at the free position is counted and the next append goes after it.
void WriteTextBoxes(SharedState& state, Toolkit& window, std::int32_t position) {
  state.EditItem = BlankTermRecord();
  state.EditItem.term = window.Caption(names::txtEigo);
  state.EditItem.content = window.Caption(names::txtJapan);
  WriteTerm(state, position, state.EditItem);
  state.RecordCount = CountTerms(state);
}

}  // namespace

bool OpenFirstTitle(Context& window) {
  const TitleRecord first = ReadTitle(1);
  if (IsEndMarker(first)) return false;
  window.screen.SetCaption(names::LstTitol, first.title);
  UseTitleInBox(window);
  StandAtFreePosition(window.state, window.screen);
  ClearTextBoxes(window.screen);
  return true;
}

void LoadMaintenanceTitles(Context& window) {
  LoadTitleList(window.screen, names::LstTitol);
  const TitleRecord first = ReadTitle(1);
  window.screen.SetCaption(names::LstTitol, IsEndMarker(first) ? std::string() : first.title);
}

void PickMaintenanceTitle(Context& window) {
  UseTitleInBox(window);
  StandAtFreePosition(window.state, window.screen);
  ClearTextBoxes(window.screen);
  window.screen.SetCaption(names::DataTatol, "");
}

void ShowPreviousRecord(Context& window) {
  SharedState& state = window.state;
  const std::int32_t previous = state.EditPosition - 1;
  if (previous > 0) {
    ShowRecordAt(state, window.screen, previous);
    return;
  }
  window.screen.Beep();
  state.EditPosition = 0;
}

void ShowNextRecord(Context& window) {
  SharedState& state = window.state;
  const std::int32_t next = state.EditPosition + 1;
  if (next <= state.RecordCount) {
    ShowRecordAt(state, window.screen, next);
    return;
  }
  window.screen.Beep();
  state.EditPosition = state.RecordCount + 1;
}

bool ReplaceRecord(Context& window) {
  SharedState& state = window.state;
  // Position 0 lies before the first record; a position past the free one
  // would leave a gap of bytes that are no record at all.
  const std::int32_t position = state.EditPosition;
  if (position < 1 || position > CountTerms(state) + 1) {
    window.screen.Beep();
    return false;
  }
  WriteTextBoxes(state, window.screen, position);
  ShowRecordCount(state, window.screen);
  return true;
}

bool AppendRecord(Context& window) {
  SharedState& state = window.state;
  Toolkit& screen = window.screen;
  if (IsBlank(screen.Caption(names::txtEigo)) || IsBlank(screen.Caption(names::txtJapan))) {
    return false;
  }
  // After the file's own last record: the term file in use may have been
  // switched elsewhere (title creation does not count it) since this window counted.
  WriteTextBoxes(state, screen, CountTerms(state) + 1);
  StandAtFreePosition(state, screen);
  ClearTextBoxes(screen);
  return true;
}

void ShowRecordCountOnMainWindow(const SharedState& state, Toolkit& mainWindow) {
  mainWindow.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
}

}  // namespace pokopen
