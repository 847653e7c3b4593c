#pragma once

#include <string>
#include <vector>

namespace pokopen {

struct JournalContents;

// Puts right what a run killed in the middle of a title creation or an
// import left in the working directory, acting only on the files the
// journal of that run names (see core/intent_journal.h), and only when each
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
//   into place; a staged catalogue of a title deletion marked ready is put
//   in place instead, as that deletion is finished (see FinishTitleDeletion).
// Files that only look like these are left as they are, and named once, in
// the start that finds the journal. A journal that cannot be read whole is
// acted on not at all. Failures are reported the same way; none stops the start.
std::vector<std::string> FinishInterruptedWrites();

// Takes the steps of the title deletion the journal records. Marked ready,
// it is finished: the deleted title's term file is set aside, each later
// term file is renamed down one number, the staged catalogue is put in place
// and the set-aside file removed. Every step is taken only when its source
// is still the file the plan recorded and its target is free, so running
// this again after an interruption takes each step once. Not marked ready,
// it is taken back: the staged catalogue is removed and nothing else was
// touched. Throws FileError when a step fails; the journal then stays.
void FinishTitleDeletion(const JournalContents& journal);

}  // namespace pokopen
