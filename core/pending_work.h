#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

// One journalled operation at a time: while one is neither finished nor
// taken back, the program tries again to settle it before each write, and
// until it has, writes nothing to the working folder and reads no term file
// the operation may still change.
namespace pokopen {

class Screen;

// An operation left unfinished in the working folder.
struct PendingWork {
  std::string what;             // as the user is told: "タイトルの削除 (番号 03)"
  std::set<std::string> files;  // the data files it may still change: "tango03.txt", "tatol.txt"
  std::string next;             // what becomes of it: tried again at the next start, or the user's to check
};

// The operation left unfinished, nothing when there is none.
std::optional<PendingWork> FindPendingWork();

// Run before every write to the working folder. Unfinished work is first
// finished or taken back, and what the user must hear of it is shown; while
// some is left, throws Refusal saying what it is and that the next start
// tries again.
void RequireNoPendingWork(Screen& screen);

// Run before the term file of a title is read to put it in use: settles
// unfinished work as above, then throws Refusal while it may still change
// that file.
void RequireUntouchedByPendingWork(Screen& screen, std::string_view termFileName);

}  // namespace pokopen
