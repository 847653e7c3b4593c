#pragma once

#include <optional>
#include <set>
#include <string>

// One journalled operation at a time: while one is neither finished nor
// taken back, the program tries again to settle it before each write, and
// until it has, writes nothing to the working folder and reads no term file
// the operation may still change (the gates are in core/quiz/shared_state.h, as
// what they settle the state follows).
namespace pokopen {

// An operation left unfinished in the working folder.
struct PendingWork {
  std::string what;             // as the user is told: "タイトルの削除 (番号 03)"
  std::set<std::string> files;  // the data files it may still change: "tango03.txt"
  std::string next;             // what becomes of it: tried again at the next start, or the user's to check
};

// The operation left unfinished, nothing when there is none.
std::optional<PendingWork> FindPendingWork();

// What a try to settle unfinished work came to.
struct SettledWork {
  std::string told;          // what the user is told of it, one note a paragraph; empty for nothing
  int finishedDeletion = 0;  // the number of a title whose deletion it finished, 0 for none
  bool changedData = false;  // it changed data files: the windows that show data read them again
};

// Tries once more to finish or take back the work a journal records; does
// nothing without one.
SettledWork SettlePendingWork();

}  // namespace pokopen
