#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/data_change.h"
#include "core/errors.h"
#include "core/files/catalogue.h"

namespace pokopen {

struct SharedState;
class Screen;

// The controls of the record maintenance window that its steps fill, by
// objectName. The steps take a context whose screen is that window, so
// its own title box stands under the same name as the main window's.
namespace maintenance_controls {
inline constexpr std::string_view LstTitol = "LstTitol";
inline constexpr std::string_view DataTatol = "DataTatol";
inline constexpr std::string_view txtEigo = "txtEigo";
inline constexpr std::string_view txtJapan = "txtJapan";
inline constexpr std::string_view txtWrite = "txtWrite";
inline constexpr std::string_view txtSansyo = "txtSansyo";

inline constexpr std::array<std::string_view, 6> kNamed = {LstTitol, DataTatol, txtEigo,
                                                           txtJapan, txtWrite,  txtSansyo};
}  // namespace maintenance_controls

// A refusal of what one box of the window holds, naming that box, so the
// window can put the focus back on it.
class BoxRefusal : public Refusal {
 public:
  BoxRefusal(const std::string& message, std::string_view box) : Refusal(message), box_(box) {}
  const std::string& box() const { return box_; }

 private:
  std::string box_;
};

// The window works on a title of its own: it reads and writes only the term
// file of the title it shows, whatever other windows put in use meanwhile,
// until a title is picked in the window itself. Its title is always on show
// in DataTatol. What it works on is its own record, owned by the window and
// handed to its operations with the context they run in.
struct RecordEditing {
  TermRecord item = BlankTermRecord();  // the record last written
  std::string title;
  std::string termFile;
  std::int32_t recordCount = 0;
  std::int32_t position = 0;  // on show; what データ更新 writes
  // Records of its file were deleted elsewhere since it last showed one:
  // where its record went (0: the free position), shown when the window
  // next comes to the front (ShowMovedRecords).
  bool recordsMoved = false;
  std::int32_t movedTo = 0;
  // Shown after such a move: データ更新 writes nothing until a record is shown.
  bool recordUnseen = false;
};

// The context of the record window's operations: its screen, and its record.
struct RecordWindow : Context {
  RecordEditing& editing;
};

// Opening: takes the first title, which also becomes the one in use, counts
// it and shows the free position after its last record with empty text
// boxes. False when the catalogue is empty: the window is then not to be shown.
bool OpenFirstTitle(RecordWindow& window);

// Fills the window's title list from the catalogue and puts the first title
// in its text.
void LoadMaintenanceTitles(RecordWindow& window);

// The title picked in the window's title list becomes the window's and the
// one in use (a test on another title stops), shown at the free position with
// empty text boxes. Throws Refusal when the catalogue no longer holds it
// (nothing is switched then).
void PickMaintenanceTitle(RecordWindow& window, std::string_view picked);

// The title (a catalogue title, as its record holds it) becomes the window's
// and the one in use, as a pick in its title box does, and the window shows
// its record at position; past the last record, the free position.
void ShowTitleRecord(RecordWindow& window, const std::string& title, std::int32_t position);

// Step to the record before or after the one on show; a beep at either end,
// where the counter shows 0 or the free position and the text boxes keep
// their text. The boxes show the fields without their filling blanks.
void ShowPreviousRecord(RecordWindow& window);
void ShowNextRecord(RecordWindow& window);

// What the window's boxes hold when a write is asked for, as the user left
// them: the title box (picked or typed) and the two text boxes.
struct RecordBoxes {
  std::string title;    // LstTitol
  std::string term;     // txtEigo
  std::string content;  // txtJapan
};

// Every write below first refuses, with a BoxRefusal on the title box, when
// the title box holds text typed but not picked that is not the window's
// title: the box gets the window's title back and nothing is written.

// Writes the text boxes as the record at the position on show, which may be
// the free position after the last record. Throws Refusal at a position
// with no record to replace, and a BoxRefusal for an empty box (blanks only)
// or a text longer than its 50-byte field, naming it; nothing is written
// then. After its records moved elsewhere (see ShowMovedRecords) it writes
// nothing until the window has shown a record: it shows the record now at
// its position, or the free position, and throws Refusal saying so. Gives
// true when written.
bool ReplaceRecord(RecordWindow& window, const RecordBoxes& boxes);

// Writes the text boxes as a new record after the last one, then empties
// them. Does nothing when either is empty; refuses a text too long as
// ReplaceRecord does. Gives true when written.
bool AppendRecord(RecordWindow& window, const RecordBoxes& boxes);

// Asks, naming the record on show, whether to delete it; on はい removes it
// from the window's term file (see DeleteTermRecords) and shows the record
// now at its position, or the free position when it was the last. A running
// test on that term file stops, and the review follows. Throws Refusal at
// position 0 and at the free position. Gives true when deleted.
bool DeleteRecordOnShow(RecordWindow& window, const RecordBoxes& boxes);

// Removes the records at the given positions (counting from 1; positions
// the file does not hold are passed over) from the term file in one staged
// write: the records after them move up, and the file is replaced whole or
// not at all. Gives how many records were removed.
std::int32_t DeleteTermRecords(std::string_view termFileName, std::span<const std::int32_t> positions);

// The positions DeleteTermRecords removed, ascending, from the positions it
// was handed and the count it gave: it passes over only those past the
// file's end, so they are the smallest of the positive ones.
std::vector<std::int32_t> RemovedPositions(std::span<const std::int32_t> positions, std::int32_t removed);

// After the records at the removed positions (ascending, as RemovedPositions
// gives them) left the term file, which now holds count records: a running
// test on it stops, the review of the last test follows its records, and the
// count of the term file in use follows; then every window that shows the
// file is told which records went.
void NoteRecordsRemoved(Context& context, std::string_view termFileName, std::int32_t count,
                        std::span<const std::int32_t> removed);

// The record window, told of a change of data: after records of its file
// were deleted elsewhere, it counts them again and is to stand where the
// record it stood on went (or the one that moved up into its place; past the
// last, the free position) when it shows it next (ShowMovedRecords); after a
// change of titles its title list is read again and its title box and
// DataTatol show its own title as the catalogue now holds it: renamed, or,
// when a deletion took it, the first title, at its free position.
void FollowDataChange(RecordWindow& window, const DataChange& change);

// The record window's counters after its records moved elsewhere: the count,
// and the counter where NoteRecordsRemoved placed it (a deletion of its title
// elsewhere: the free position). The boxes keep what the user typed; until a
// record is shown, データ更新 writes nothing (see ReplaceRecord).
void ShowMovedRecords(RecordWindow& window);

// After a change was taken back from this window itself: the counters as
// ShowMovedRecords gives them, and the record now at the position on show in
// the boxes, so the window shows what the file holds again. At the free
// position the boxes keep what the user typed.
void ShowRecordPutBack(RecordWindow& window);

// Closing: the main window's record count shows that of the term file in use.
void ShowRecordCountOnMainWindow(const SharedState& state, Screen& mainScreen);

}  // namespace pokopen
