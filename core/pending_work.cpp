#include "core/pending_work.h"

#include "core/catalogue.h"
#include "core/errors.h"
#include "core/intent_journal.h"
#include "core/interrupted_writes.h"
#include "core/screen.h"

namespace pokopen {
namespace {

constexpr std::string_view kTriedAgain = "次に起動したときに、もう一度試します";

// Work no start settles: the user looks at the files and removes the record.
PendingWork ForTheUser(std::string what) {
  return {std::move(what), {}, "タイトル一覧と用語ファイルを確かめてから、記録を削除して下さい"};
}

// Tries once more to settle what a journal records; gives what came of it,
// one note a paragraph.
std::string TrySettling() {
  if (!JournalExists()) return "";
  std::string told;
  for (const std::string& note : FinishInterruptedWrites()) told += note + "\n\n";
  return told;
}

// What came of the try goes before the refusal, in one message, when work
// is left that stops what the user asked; it is shown on its own when the
// try settled everything. Work that is left but stops nothing was told of
// when it was left, and is not told again at every pick.
void Tell(Screen& screen, const std::string& told, bool settled, const std::optional<std::string>& refusal) {
  if (refusal) throw Refusal(told + *refusal);
  if (settled && !told.empty()) screen.ShowMessage(told.substr(0, told.size() - 2), kMessageTitle);
}

PendingWork FromJournal(const JournalContents& journal) {
  PendingWork work{"", {}, std::string(kTriedAgain)};
  if (journal.deletion) {
    const TitleDeletion& deletion = *journal.deletion;
    work.what = "タイトルの削除 (番号 " + deletion.number + ")";
    work.files.insert(std::string(CatalogueFileName));
    if (deletion.dropped) work.files.insert(deletion.dropped->target);
    for (const TermFileMove& move : deletion.moves) work.files.insert({move.from, move.to});
    return work;
  }
  work.what = "書き込み";
  for (const JournalEntry& entry : journal.entries) {
    // A staged or set-aside file no longer there is done with.
    if (TermFileExists(entry.name)) work.files.insert(entry.target);
  }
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
    return PendingWork{"書き込みの記録 " + WorkingPath(kJournalFileName) + " の確認",
                       {},
                       std::string(error.what()) + "\n記録を確かめて下さい"};
  }
}

void RequireNoPendingWork(Screen& screen) {
  if (!WorkIsPending()) return;
  const std::string told = TrySettling();
  const std::optional<PendingWork> pending = FindPendingWork();
  Tell(screen, told, !pending,
       pending ? std::optional<std::string>(
                     pending->what + "が、まだ終わっていないため、作業フォルダーには書き込みません。\n" +
                     pending->next)
               : std::nullopt);
}

void RequireUntouchedByPendingWork(Screen& screen, std::string_view termFileName) {
  if (!JournalExists()) return;
  const std::string told = TrySettling();
  const std::optional<PendingWork> pending = FindPendingWork();
  const bool touched = pending && pending->files.contains(std::string(termFileName));
  Tell(screen, told, !pending,
       touched ? std::optional<std::string>(
                     pending->what + "が、まだ終わっていないため、その途中の用語ファイル " +
                     std::string(termFileName) + " のタイトルは使えません。\n" + pending->next)
               : std::nullopt);
}

}  // namespace pokopen
