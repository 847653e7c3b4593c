#pragma once

#include <string>
#include <vector>

namespace pokopen {

struct JournalContents;

// Puts right what a run killed in the middle of a title creation or an
// import left in the working directory, acting only on the files the
// journal of that run names (see core/files/intent_journal.h), and only when each
// is still the regular file recorded; gives what the user must be told:
// - a staged term file of a listed title is put in place when the title has
//   no term file, or only an empty one (what a pick of the title makes);
//   when the title's term file holds records, both stay and are named;
// - any other staged file, a scratch one for "work.tmp" included, is removed
//   (the run stopped before registering, or after installing);
// - a file an import set aside goes back when its name is free and no title
//   lists it; otherwise it stays and the user is told where it is;
// - a staged replacement of a whole file (a term file after a record
//   deletion, the catalogue after a rename) is removed: it was never renamed
//   into place; a title deletion is finished or taken back as a whole (see
//   SettleTitleDeletion).
// Files that only look like these are left as they are, and named once, in
// the start that finds the journal. A journal with a line that fails its
// check is acted on not at all: it is set aside, and it and every one set
// aside before are named at every start. Failures are reported the same
// way; none stops the start. Run again while the program runs, before a
// write, it tries once more what is left.
// When given, finishedDeletion receives the number of a title whose deletion
// it finished, 0 for none.
std::vector<std::string> FinishInterruptedWrites(int* finishedDeletion = nullptr);

// What became of the title deletion or the restore a journal records.
struct SettledPlan {
  enum class Outcome {
    kFinished,   // every step of the plan is taken: the state after
    kTakenBack,  // every step taken is undone: the state before
    kUntouched,  // neither could be done; nothing was changed
  };
  Outcome outcome;
  std::string note;  // what the user is told; empty when there is nothing worth telling
};

// Finishes or takes back the title deletion the journal records. It is
// finished only when it was marked ready and the staged catalogue is the
// very file sealed for it (its identity, no second name, its size and
// checksum), or that file is in place already; then the deleted title's
// term file is set aside, each later term file renamed down one number, the
// catalogue put in place and the set-aside file removed. Otherwise every
// rename taken is undone, last first, and the staged catalogue removed.
// Either way the steps are first played on the folder as it is: a term file
// at neither of its names, or a name needed taken by another file, changes
// nothing, and the note names those files. Each step is taken once, so
// running this again after an interruption goes on where it stopped.
// Throws FileError when a rename or removal fails; the journal then stays.
SettledPlan SettleTitleDeletion(const JournalContents& journal);

// Finishes or takes back the restore of a backup the journal records. Not
// marked ready, nothing was put in place yet: the staged files are removed.
// Marked ready, each staged file, when it is still the very file sealed, is
// renamed over its target, and each file the backup had not is removed when
// it is still the file recorded. A staged file neither beside nor at its
// target as sealed changes nothing, and the note names it.
// Throws FileError when a rename or removal fails; the journal then stays.
SettledPlan SettleRestore(const JournalContents& journal);

}  // namespace pokopen
