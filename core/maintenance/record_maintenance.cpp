#include "core/maintenance/record_maintenance.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/context.h"
#include "core/files/backup.h"
#include "core/files/catalogue.h"
#include "core/files/file_stream.h"
#include "core/files/pending_work.h"
#include "core/main_controls.h"
#include "core/quiz/quiz_review.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/cp932.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"

namespace pokopen {

namespace names = maintenance_controls;

namespace {

void ShowRecordCount(const RecordEditing& editing, Screen& screen) {
  screen.SetCaption(names::txtWrite, BlankLedNumber(editing.recordCount));
}

// The counter always shows the position a write of "データ更新" goes to.
void StandAt(RecordEditing& editing, Screen& screen, std::int32_t position) {
  editing.position = position;
  screen.SetCaption(names::txtSansyo, BlankLedNumber(position));
}

// Stands at the free position after the last record, with the counts on show.
void StandAtFreePosition(RecordEditing& editing, Screen& screen) {
  ShowRecordCount(editing, screen);
  StandAt(editing, screen, editing.recordCount + 1);
}

// The window shows a record, or the free position with empty boxes: what
// it shows is what the file holds there, whatever moved before.
void ShownAfresh(RecordEditing& editing) {
  editing.recordsMoved = false;
  editing.movedTo = 0;
  editing.recordUnseen = false;
}

void ClearTextBoxes(Screen& screen) {
  screen.SetCaption(names::txtEigo, "");
  screen.SetCaption(names::txtJapan, "");
}

std::string TitleShown(const RecordEditing& editing) {
  return "タイトル [" + std::string(WithoutTrailingBlanks(editing.title)) + "]";
}

// The title becomes the window's own and the term file in use, with its count.
void TakeTitle(RecordWindow& window, std::string_view title) {
  SharedState& state = window.state;
  RecordEditing& editing = window.editing;
  UseTitle(window, title);
  editing.title = title;
  editing.termFile = state.TermFileName;
  editing.recordCount = state.RecordCount;
  ShownAfresh(editing);
  window.screen.SetCaption(names::DataTatol, editing.title);
  StandAtFreePosition(editing, window.screen);
  ClearTextBoxes(window.screen);
}

// A title typed in the title box and not picked switches nothing. A write
// while the box names another title would land where the user does not
// expect it: it is refused, and the box shows the window's title again.
void RefuseTitleTypedNotPicked(const RecordEditing& editing, Screen& screen, std::string_view typed) {
  if (WithoutTrailingBlanks(typed) == WithoutTrailingBlanks(editing.title)) return;
  screen.SetCaption(names::LstTitol, editing.title);
  throw BoxRefusal("タイトル一覧の「" + std::string(WithoutTrailingBlanks(typed)) +
                       "」は一覧から選ばれていないため、書き込みませんでした。\n書き込み先は " +
                       TitleShown(editing) +
                       " のままです。ほかのタイトルに書き込むときは、タイトル一覧から選んで下さい",
                   names::LstTitol);
}

// Blanks, half- or full-width, fill a field out; a box of nothing else holds nothing.
bool HoldsNothing(std::string_view text) {
  constexpr std::string_view kFullWidthBlank = "\u3000";
  std::string rest(text);
  for (std::size_t at; (at = rest.find(kFullWidthBlank)) != std::string::npos;) {
    rest.replace(at, kFullWidthBlank.size(), " ");
  }
  return IsBlank(rest);
}

// A record with an empty term or content is junk for a test: "データ更新"
// refuses it, naming the empty box and the way to remove a record.
void RequireBothBoxesFilled(const RecordBoxes& boxes) {
  const bool termEmpty = HoldsNothing(boxes.term);
  const bool contentEmpty = HoldsNothing(boxes.content);
  if (!termEmpty && !contentEmpty) return;
  const std::string empty = termEmpty && contentEmpty ? "用語名と内容" : termEmpty ? "用語名" : "内容";
  throw BoxRefusal(empty + "が空のため、書き込みませんでした。\n"
                           "レコードを削除するときは「データ削除」を押して下さい",
                   termEmpty ? names::txtEigo : names::txtJapan);
}

// The count of the window's term file, taken again after a write; the term
// file in use, when it is the same file, follows. Once the write is done, a
// failed count does not make it a failure (the user would do it twice): the
// user is told, and the count takes the value the write left.
// A running test reads the records by their numbers, which have moved.
void StopTestOn(SharedState& state, std::string_view termFileName) {
  if (termFileName == state.TermFileName && state.TestState == test_state::kRunning) {
    state.TestState = test_state::kMustStart;
  }
}

void RecountAfterWrite(RecordWindow& window, std::int32_t expected) {
  RecordEditing& editing = window.editing;
  try {
    editing.recordCount = CountTerms(editing.termFile);
  } catch (const UserError& error) {
    editing.recordCount = expected;
    window.screen.ShowMessage(
        "レコードは書き込みましたが、レコード数を数え直せませんでした。\n" + std::string(error.what()),
        kMessageTitle);
  }
  if (editing.termFile == window.state.TermFileName) window.state.RecordCount = editing.recordCount;
}

void ShowRecordAt(RecordEditing& editing, Screen& screen, std::int32_t position) {
  const TermRecord record = ReadTerm(editing.termFile, position);
  // Without the blanks that fill the fields out, so the caret ends after
  // the text; a write fills them out again.
  screen.SetCaption(names::txtEigo, WithoutTrailingBlanks(record.term));
  screen.SetCaption(names::txtJapan, WithoutTrailingBlanks(record.content));
  StandAt(editing, screen, position);
  ShownAfresh(editing);
}

// After its records moved, a write goes nowhere until the window has shown
// what now stands at its position: it shows that and says so.
void RefuseWriteAfterMove(RecordEditing& editing, Screen& screen) {
  std::string shown;
  if (editing.position >= 1 && editing.position <= editing.recordCount) {
    ShowRecordAt(editing, screen, editing.position);
    shown = "今、" + TitleShown(editing) + " のレコード番号" + BlankLedNumber(editing.position) +
            " を表示しています。この内容で書き込むときは、もう一度「データ更新」を押して下さい";
  } else {
    StandAtFreePosition(editing, screen);
    ClearTextBoxes(screen);
    ShownAfresh(editing);
    shown = "今、" + TitleShown(editing) + " の最後のレコードのあとの空き (レコード番号" +
            BlankLedNumber(editing.position) + ") を表示しています";
  }
  throw Refusal("この画面に表示したあと、ほかの画面でレコードが削除され、レコード番号が変わったため、"
                "書き込みませんでした。\n" +
                shown);
}

// The text of a box as its field will hold it. Text longer than the field
// is refused, naming the field, rather than cut where the user cannot see it.
std::string FieldText(std::string_view typed, std::string_view box, std::string_view field) {
  const std::string text(WithoutTrailingBlanks(typed));
  if (cp932::Encode(text).size() > kTermWidth) {
    throw BoxRefusal(std::string(field) + "が長すぎるため、書き込みませんでした。\n" + std::string(field) +
                         "は半角50文字、全角25文字までです",
                     box);
  }
  return text;
}

// The text boxes become the record being edited, written at the position;
// then the record count is taken from the file again, so a record written
// at the free position is counted and the next append goes after it.
void WriteTextBoxes(RecordWindow& window, const RecordBoxes& boxes, std::int32_t position) {
  RecordEditing& editing = window.editing;
  TermRecord item = BlankTermRecord();
  item.term = FieldText(boxes.term, names::txtEigo, "用語名");
  item.content = FieldText(boxes.content, names::txtJapan, "内容");
  editing.item = item;
  WriteTerm(editing.termFile, position, editing.item);
  RecountAfterWrite(window, std::max(editing.recordCount, position));
  window.screen.DataChanged(RecordsChanged(editing.termFile));
}

// Backs up the window's term file before the operation replaces a record of it.
void BackUpRecords(RecordWindow& window, std::string operation) {
  // A term file that may not be replaced is refused as such, before any backup.
  RequireReplaceable(WorkingPath(window.editing.termFile));
  const std::optional<TitleRecord> title = TitleOfTermFile(window.editing.termFile);
  BackUpBefore(window, {BackupKind::kOperation,
                        std::move(operation),
                        {title ? BackupTitle(*title) : window.editing.termFile},
                        {window.editing.termFile}});
}

}  // namespace

bool OpenFirstTitle(RecordWindow& window) {
  const TitleRecord first = ReadTitle(1);
  if (IsEndMarker(first)) return false;
  window.screen.SetCaption(names::LstTitol, first.title);
  TakeTitle(window, first.title);
  return true;
}

void LoadMaintenanceTitles(RecordWindow& window) {
  ShowTitleList(window.screen, names::LstTitol);
  const TitleRecord first = ReadTitle(1);
  window.screen.SetCaption(names::LstTitol, IsEndMarker(first) ? std::string() : first.title);
}

void PickMaintenanceTitle(RecordWindow& window, std::string_view picked) { TakeTitle(window, picked); }

void ShowTitleRecord(RecordWindow& window, const std::string& title, std::int32_t position) {
  window.screen.SetCaption(names::LstTitol, title);
  TakeTitle(window, title);
  if (position >= 1 && position <= window.editing.recordCount) {
    ShowRecordAt(window.editing, window.screen, position);
  }
}

void ShowPreviousRecord(RecordWindow& window) {
  RecordEditing& editing = window.editing;
  const std::int32_t previous = editing.position - 1;
  if (previous > 0) {
    ShowRecordAt(editing, window.screen, previous);
    return;
  }
  window.screen.Beep();
  StandAt(editing, window.screen, 0);
}

void ShowNextRecord(RecordWindow& window) {
  RecordEditing& editing = window.editing;
  // In 64 bits: the free position may be the largest 32-bit number.
  const std::int64_t next = std::int64_t{editing.position} + 1;
  if (next <= editing.recordCount) {
    ShowRecordAt(editing, window.screen, static_cast<std::int32_t>(next));
    return;
  }
  window.screen.Beep();
  StandAt(editing, window.screen, editing.recordCount + 1);
}

bool ReplaceRecord(RecordWindow& window, const RecordBoxes& boxes) {
  RecordEditing& editing = window.editing;
  RequireNoPendingWork(window);
  RefuseTitleTypedNotPicked(editing, window.screen, boxes.title);
  ShowMovedRecords(window);  // a move the window has not shown yet
  if (editing.recordUnseen) RefuseWriteAfterMove(editing, window.screen);
  // Position 0 lies before the first record; a position past the free one
  // would leave a gap of bytes that are no record at all.
  const std::int32_t position = editing.position;
  if (position < 1 || position > CountTerms(editing.termFile) + 1) {
    throw Refusal("レコード番号" + BlankLedNumber(position) +
                  " にはレコードがありません。「前データ」か「次データ」で書き込むレコードを表示して下さい");
  }
  RequireBothBoxesFilled(boxes);
  if (position <= editing.recordCount) BackUpRecords(window, "データ更新");
  WriteTextBoxes(window, boxes, position);
  ShowRecordCount(editing, window.screen);
  return true;
}

bool AppendRecord(RecordWindow& window, const RecordBoxes& boxes) {
  RecordEditing& editing = window.editing;
  Screen& screen = window.screen;
  if (HoldsNothing(boxes.term) || HoldsNothing(boxes.content)) return false;
  RequireNoPendingWork(window);
  RefuseTitleTypedNotPicked(editing, screen, boxes.title);
  // After the last record the file holds now, whatever count is on show.
  WriteTextBoxes(window, boxes, CountTerms(editing.termFile) + 1);
  StandAtFreePosition(editing, screen);
  ClearTextBoxes(screen);
  ShownAfresh(editing);
  return true;
}

bool DeleteRecordOnShow(RecordWindow& window, const RecordBoxes& boxes) {
  RecordEditing& editing = window.editing;
  Screen& screen = window.screen;
  RequireNoPendingWork(window);
  RefuseTitleTypedNotPicked(editing, screen, boxes.title);
  ShowMovedRecords(window);  // the question names the record now at its position
  const std::int32_t position = editing.position;
  const std::int32_t count = CountTerms(editing.termFile);
  if (position < 1 || position > count) {
    throw Refusal(
        "レコード番号" + BlankLedNumber(position) +
        " には削除するレコードがありません。「前データ」か「次データ」で削除するレコードを表示して下さい");
  }
  const TermRecord record = ReadTerm(editing.termFile, position);
  const std::string question = TitleShown(editing) + " のレコード番号" + BlankLedNumber(position) +
                               " を削除しますか\n用語名: " + std::string(WithoutTrailingBlanks(record.term)) +
                               "\n内容: " + std::string(WithoutTrailingBlanks(record.content));
  if (!screen.Ask(question, kQuestionTitle, Answer::kNo)) return false;
  BackUpRecords(window, "データ削除");

  const std::int32_t positions[] = {position};
  const std::vector<std::int32_t> removed =
      RemovedPositions(positions, DeleteTermRecords(editing.termFile, positions));
  NoteRecordsRemoved(window, editing.termFile, count - 1, removed);
  RecountAfterWrite(window, count - 1);
  ShowRecordCount(editing, screen);
  if (position <= editing.recordCount) {
    ShowRecordAt(editing, screen, position);
  } else {
    StandAt(editing, screen, editing.recordCount + 1);
    ClearTextBoxes(screen);
    ShownAfresh(editing);
  }
  return true;
}

std::int32_t DeleteTermRecords(std::string_view termFileName, std::span<const std::int32_t> positions) {
  const std::set<std::int32_t> doomed(positions.begin(), positions.end());
  const std::string path = WorkingPath(termFileName);
  InputFile source(path);
  // Journalled, so that the next start removes a staged file a kill left.
  IntentJournal journal(Staging::Replacements);
  StagedFile replacement(path, Durability::Flushed, &journal, Replacing::DataFile);
  std::string record(kTermRecordSize, '\0');
  std::int32_t removed = 0;
  // Record by record; a partial last record is one record, as the count has it.
  for (std::int32_t position = 1;; ++position) {
    const std::streamsize got = source.sgetn(record.data(), static_cast<std::streamsize>(record.size()));
    if (got <= 0) break;
    if (doomed.contains(position)) {
      ++removed;
    } else {
      replacement.Write(std::string_view(record.data(), static_cast<std::size_t>(got)));
    }
  }
  if (removed > 0) replacement.Commit();
  return removed;
}

void ShowRecordCountOnMainWindow(const SharedState& state, Screen& mainScreen) {
  mainScreen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
}

std::vector<std::int32_t> RemovedPositions(std::span<const std::int32_t> positions, std::int32_t removed) {
  const std::set<std::int32_t> distinct(positions.begin(), positions.end());
  std::vector<std::int32_t> taken;
  for (const std::int32_t position : distinct) {
    if (static_cast<std::int32_t>(taken.size()) == removed) break;
    if (position >= 1) taken.push_back(position);
  }
  return taken;
}

void NoteRecordsRemoved(Context& context, std::string_view termFileName, std::int32_t count,
                        std::span<const std::int32_t> removed) {
  SharedState& state = context.state;
  StopTestOn(state, termFileName);
  FollowRemovedRecords(context.review, termFileName, removed);
  if (termFileName == state.TermFileName) state.RecordCount = count;
  context.screen.DataChanged(RecordsChanged(std::string(termFileName), {removed.begin(), removed.end()}));
}

namespace {

// Its title list read again, and its own title on show in the title box and DataTatol.
void ShowChangedTitles(RecordWindow& window) {
  window.screen.ClearList(names::LstTitol);
  ShowTitleList(window.screen, names::LstTitol);
  window.screen.SetCaption(names::LstTitol, window.editing.title);
  window.screen.SetCaption(names::DataTatol, window.editing.title);
}

}  // namespace

void FollowDataChange(RecordWindow& window, const DataChange& change) {
  RecordEditing& editing = window.editing;
  if (change.of == DataChange::Of::kRecords) {
    if (change.termFileName != editing.termFile) return;
    editing.recordCount = CountTerms(editing.termFile);
    ShowRecordCount(editing, window.screen);
    if (change.replaced) {
      // Put back from a backup: the record on show may hold other text now, and is shown again first.
      const std::int32_t at = editing.recordsMoved ? editing.movedTo : editing.position;
      editing.movedTo = at >= 1 && at <= editing.recordCount ? at : 0;
      editing.recordsMoved = true;
      return;
    }
    if (change.removed.empty()) return;
    // From where a move not shown yet left it (0: the free position, which stays).
    const std::int32_t from = editing.recordsMoved ? editing.movedTo : editing.position;
    const std::vector<std::int32_t>& removed = change.removed;
    const auto before = std::lower_bound(removed.begin(), removed.end(), from) - removed.begin();
    const std::int32_t to = from - static_cast<std::int32_t>(before);
    editing.movedTo = to >= 1 && to <= editing.recordCount ? to : 0;
    editing.recordsMoved = true;
    return;
  }
  const bool titleGone = change.deletedTitle != 0 ? !FollowDeletedTitle(editing.termFile, change.deletedTitle)
                                                  : change.replaced && !TitleOfTermFile(editing.termFile);
  if (titleGone) {
    // Its title went: it works on the first title from now on, at its free position.
    const std::optional<std::string> fileName = TermFileNameOf(ReadTitle(1));
    editing.termFile = fileName.value_or("");
    editing.recordCount = fileName ? CountTerms(*fileName) : 0;
    editing.recordsMoved = true;
    editing.movedTo = 0;
  }
  // Its title as the catalogue holds it now: renamed, or the first one.
  const std::optional<TitleRecord> title = TitleOfTermFile(editing.termFile);
  editing.title = title ? title->title : std::string();
  ShowChangedTitles(window);
}

void ShowMovedRecords(RecordWindow& window) {
  RecordEditing& editing = window.editing;
  if (!editing.recordsMoved) return;
  const std::int32_t to = editing.movedTo;
  editing.recordsMoved = false;
  editing.movedTo = 0;
  editing.recordUnseen = true;
  ShowRecordCount(editing, window.screen);
  StandAt(editing, window.screen, to >= 1 && to <= editing.recordCount ? to : editing.recordCount + 1);
}

void ShowRecordPutBack(RecordWindow& window) {
  RecordEditing& editing = window.editing;
  ShowMovedRecords(window);
  if (editing.position >= 1 && editing.position <= editing.recordCount) {
    ShowRecordAt(editing, window.screen, editing.position);
  }
}

}  // namespace pokopen
