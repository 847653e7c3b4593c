#pragma once

#include <string_view>

namespace pokopen {

struct Context;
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
}  // namespace maintenance_controls

// Opening: takes the first title's term file, counts it and shows the free
// position after its last record with empty text boxes. False when the
// catalogue is empty: the window is then not to be shown.
bool OpenFirstTitle(Context& window);

// Fills the window's title list from the catalogue and puts the first title
// in its text.
void LoadMaintenanceTitles(Context& window);

// The title in the window's title list becomes the one in use, shown at the
// free position with empty text boxes. Throws Refusal when the catalogue no
// longer holds it (nothing is switched then).
void PickMaintenanceTitle(Context& window);

// The window shares the term file in use with the quiz, which may switch it
// (a test start, title creation, a title pick) while a record is on show.
// Every step that reads first shows the title of the term file in use; a
// write lands only where the window shows: when the term file or position
// changed since, it writes nothing, shows where a write would now land
// (keeping the typed text) and says so with a Refusal.

// Step to the record before or after the one on show; a beep at either end,
// where the counter shows 0 or the free position and the text boxes keep
// their text. The boxes show the fields without their filling blanks.
void ShowPreviousRecord(Context& window);
void ShowNextRecord(Context& window);

// Writes the text boxes as the record at the position on show, which may be
// the free position after the last record. Throws Refusal at a position
// with no record to replace, and for a text longer than its 50-byte field,
// naming the field; nothing is written then. Gives true when written.
bool ReplaceRecord(Context& window);

// Writes the text boxes as a new record after the last one, then empties
// them. Does nothing when either is empty; refuses as ReplaceRecord does.
// Gives true when written.
bool AppendRecord(Context& window);

// Closing: the main window's record count shows that of the term file in use.
void ShowRecordCountOnMainWindow(const SharedState& state, Screen& mainScreen);

}  // namespace pokopen
