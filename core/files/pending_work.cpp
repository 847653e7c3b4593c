/*
 * Describes an operation left unfinished in the journal for the user, and tries again to settle
 * it. FindPendingWork looks at damaged journals first, then whether a journal exists at all, and
 * has FromJournal describe it only when it can be read. SettlePendingWork leaves the work to
 * FinishInterruptedWrites and judges the outcome by whether the journal is still there afterwards.
 */
#include "core/files/pending_work.h"

#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/files/intent_journal.h"
#include "core/files/interrupted_writes.h"

namespace pokopen {
namespace {

constexpr std::string_view kTriedAgain = "次に起動したときに、もう一度試します";

// Work no start settles: the user looks at the files and removes the record.
PendingWork ForTheUser(std::string what) {
  return {std::move(what), {}, "タイトル一覧と用語ファイルを確かめてから、記録を削除して下さい"};
}

PendingWork FromJournal(const JournalContents& journal) {
  PendingWork work{"", {}, std::string(kTriedAgain)};
  // Deletion and restoration are tested first and return at once, so the entries are described as
  // a plain write only when the journal holds neither.
  if (journal.deletion) {
    const TitleDeletion& deletion = *journal.deletion;
    work.what = "タイトルの削除 (番号 " + deletion.number + ")";
    if (deletion.dropped) work.files.insert(deletion.dropped->target);
    for (const TermFileMove& move : deletion.moves) work.files.insert({move.from, move.to});
    return work;
  }
  if (journal.restoration) {
    work.what = "バックアップ " + journal.restoration->backup + " からの戻し";
    for (const JournalEntry& entry : journal.entries) work.files.insert(entry.target);
    for (const FileRemoval& removal : journal.restoration->removals) work.files.insert(removal.name);
    return work;
  }
  work.what = "書き込み";
  for (const JournalEntry& entry : journal.entries) {
    // A staged or set-aside file no longer there is done with.
    if (TermFileExists(entry.name)) work.files.insert(entry.target);
  }
  // With one file left, say tango03.txt, the text names it; with none or several it stays general.
  if (work.files.size() == 1) work.what = *work.files.begin() + " への書き込み";
  return work;
}

}  // namespace

std::optional<PendingWork> FindPendingWork() {
  const std::vector<std::string> damaged = DamagedJournals();
  if (!damaged.empty()) return ForTheUser("壊れた書き込みの記録 " + damaged.front() + " の確認");
  if (!JournalExists()) return std::nullopt;
  try {
    const JournalContents journal = ReadJournal();
    if (journal.damaged)
      return ForTheUser("壊れた書き込みの記録 " + WorkingPath(kJournalFileName) + " の確認");
    return FromJournal(journal);
  } catch (const UserError& error) {
    // An unreadable journal still counts as pending work; its file set stays empty because nothing
    // could be learned of it.
    return PendingWork{"書き込みの記録 " + WorkingPath(kJournalFileName) + " の確認",
                       {},
                       std::string(error.what()) + "\n記録を確かめて下さい"};
  }
}

SettledWork SettlePendingWork() {
  SettledWork settled;
  if (!JournalExists()) return settled;
  for (const std::string& note : FinishInterruptedWrites(&settled.finishedDeletion)) {
    settled.told += note + "\n\n";
  }
  // Gone, the journal's work is finished or taken back, and its files changed with it.
  settled.changedData = !JournalExists();
  return settled;
}

}  // namespace pokopen
