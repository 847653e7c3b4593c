#include "core/files/interrupted_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "core/errors.h"
#include "core/files/backup.h"
#include "core/files/catalogue.h"
#include "core/files/checksum.h"
#include "core/files/file_stream.h"
#include "core/files/intent_journal.h"
#include "core/text/numbers.h"

namespace pokopen {
namespace {

// A name of the kind a staged or set-aside file takes, made by whoever.
bool LooksLikeLeftover(std::string_view name) {
  const bool ending = name.ends_with(kStagedEnding) || name.ends_with(kSetAsideEnding);
  const bool beside = name.starts_with(std::string(kScratchFileName) + ".") ||
                      (name.size() > 12 && IsTermFileName(name.substr(0, 11)) && name[11] == '.');
  return ending && beside;
}

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return status;
  if (errno == ENOENT) return std::nullopt;
  throw FileError(path, FileAction::Open, errno);
}

bool Is(const struct stat& status, FileIdentity file) {
  return status.st_dev == file.device && status.st_ino == file.inode;
}

void Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError(path, FileAction::Write, errno);
  SyncFolderOf(path);
}

void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) throw FileError(to, FileAction::Write, errno);
  SyncFolderOf(to);
}

struct Cleanup {
  std::vector<std::string> notes;
  std::set<std::string> lookAlikes;  // names of files left alone as not the program's own
};

// Still the regular file the journal recorded, with no other name. A file
// announced and never recorded as made can only be empty.
bool IsOurs(const JournalEntry& entry, const struct stat& status) {
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1) return false;
  return entry.identity ? Is(status, *entry.identity) : status.st_size == 0;
}

void FinishStaged(const JournalEntry& entry, Cleanup& done) {
  const std::string path = WorkingPath(entry.name);
  const std::optional<struct stat> staged = StatusOf(path);
  if (!staged) return;
  const bool scratch = entry.target == kScratchFileName;
  const bool catalogue = entry.target == CatalogueFileName;
  if (!IsOurs(entry, *staged) || (!scratch && !catalogue && !IsTermFileName(entry.target)) ||
      (catalogue && !entry.replacement)) {
    done.lookAlikes.insert(entry.name);
    return;
  }
  // A replacement never renamed into place (its target is the file as it
  // was), a scratch file, or a term file of a title never registered.
  if (entry.replacement || scratch || !entry.identity || !TitleWithTermFile(entry.target)) {
    Remove(path);  // stopped before registering the title, or a scratch file
    return;
  }
  const std::string termPath = WorkingPath(entry.target);
  const std::optional<struct stat> term = StatusOf(termPath);
  if (term && staged->st_size == 0) {
    Remove(path);  // an empty file of a title creation, which adopts the file there
  } else if (!term) {
    Rename(path, termPath);
    done.notes.push_back("途中で終わっていた書き込みを仕上げ、用語ファイル " + entry.target +
                         " を作りました");
  } else if (S_ISREG(term->st_mode) && term->st_size == 0) {
    Rename(path, termPath);
    done.notes.push_back("置けなかった読み込みの用語を、空だった用語ファイル " + entry.target +
                         " に置きました");
  } else {
    done.notes.push_back("置けなかった読み込みの用語を " + path + " に残しました。用語ファイル " +
                         entry.target + " にもレコードがあるため、どちらも消していません。使う方を " +
                         entry.target + " の名前にして下さい");
  }
}

void FinishSetAside(const JournalEntry& entry, Cleanup& done) {
  const std::string path = WorkingPath(entry.name);
  const std::optional<struct stat> kept = StatusOf(path);
  if (!kept) return;
  if (!S_ISREG(kept->st_mode) || !Is(*kept, *entry.identity) || !IsTermFileName(entry.target)) {
    done.lookAlikes.insert(entry.name);
    return;
  }
  const std::string termPath = WorkingPath(entry.target);
  if (kept->st_nlink == 1 && !StatusOf(termPath) && !TitleWithTermFile(entry.target)) {
    Rename(path, termPath);
  } else {
    done.notes.push_back("ファイル " + path + " は、読み込みで置き換えた以前の " + entry.target +
                         " です。要らなければ削除して下さい");
  }
}

// Every name of the folder that looks like a leftover.
std::set<std::string> LeftoverNames() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (LooksLikeLeftover(name)) names.insert(name);
  }
  return names;
}

// --- a title deletion ---

// One rename of a deletion's plan: the term file, recorded as file, goes
// from one name to the other.
struct Step {
  std::string from;
  std::string to;
  FileIdentity file;
};

// The renames of the plan in the order they are taken: the deleted title's
// term file aside, then each later one down one number.
std::vector<Step> ForwardSteps(const TitleDeletion& deletion) {
  std::vector<Step> steps;
  if (deletion.dropped) {
    steps.push_back({WorkingPath(deletion.dropped->target), WorkingPath(deletion.dropped->name),
                     *deletion.dropped->identity});
  }
  for (const TermFileMove& move : deletion.moves) {
    steps.push_back({WorkingPath(move.from), WorkingPath(move.to), move.identity});
  }
  return steps;
}

// The same renames undone, last first.
std::vector<Step> BackwardSteps(const TitleDeletion& deletion) {
  std::vector<Step> steps;
  for (Step step : ForwardSteps(deletion)) {
    std::swap(step.from, step.to);
    steps.insert(steps.begin(), step);
  }
  return steps;
}

// What stands in the way of taking the steps in order, a name a line, none when
// every step is taken already (its file at its target) or can be (its file
// at its source, its target free once the steps before it are taken). The
// folder is looked at once; the steps are played on that picture.
// firstGoneIsTaken: the first step's file at neither name counts as taken
// (the deleted title's term file, which finishing removes in any case).
std::vector<std::string> Obstacles(const std::vector<Step>& steps, bool firstGoneIsTaken) {
  std::map<std::string, std::optional<FileIdentity>> names;
  for (const Step& step : steps) {
    for (const std::string& name : {step.from, step.to}) {
      if (names.contains(name)) continue;
      const std::optional<struct stat> status = StatusOf(name);
      names[name] =
          status ? std::optional<FileIdentity>(FileIdentity{status->st_dev, status->st_ino}) : std::nullopt;
    }
  }
  std::vector<std::string> obstacles;
  for (std::size_t n = 0; n < steps.size(); ++n) {
    const Step& step = steps[n];
    std::optional<FileIdentity>& source = names[step.from];
    std::optional<FileIdentity>& target = names[step.to];
    if (target == step.file) continue;
    if (source != step.file) {
      if (n > 0 || !firstGoneIsTaken) {
        obstacles.push_back(step.from + " (記録した用語ファイルが、ここにも " + step.to + " にもありません)");
      }
      continue;
    }
    if (target) {
      obstacles.push_back(step.to + " (" + step.from + " から移す名前に、ほかのファイルがあります)");
      continue;
    }
    target = step.file;
    source.reset();
  }
  return obstacles;
}

// Takes each step not taken yet; the plan was found possible just before.
void Take(const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    const std::optional<struct stat> source = StatusOf(step.from);
    if (!source || !Is(*source, step.file)) continue;
    if (const int reason = RenameUnlessTaken(step.from, step.to); reason != 0) {
      throw FileError(step.to, FileAction::Write, reason);
    }
    SyncFolderOf(step.to);
  }
}

// Whether the file at path holds the sealed bytes.
bool HoldsBytes(const std::string& path, SealedBytes sealed) {
  InputFile file(path);
  return static_cast<std::uint64_t>(file.Size()) == sealed.size && ChecksumOf(file) == sealed.checksum;
}

// Whether the staged file stands at path: the regular file recorded, with
// no second name, holding the bytes sealed.
bool IsTheSealedFile(const std::string& path, const JournalEntry& staged) {
  const std::optional<struct stat> status = StatusOf(path);
  return status && S_ISREG(status->st_mode) && status->st_nlink == 1 && Is(*status, *staged.identity) &&
         HoldsBytes(path, *staged.sealed);
}

// Where the new catalogue a deletion staged stands now.
enum class NewCatalogue {
  kStaged,     // beside the old one
  kInstalled,  // in place of the old one
  kUnusable,   // missing, never sealed, changed, or with a second name
};

NewCatalogue StateOf(const std::optional<JournalEntry>& staged) {
  if (!staged || !staged->identity || !staged->sealed) return NewCatalogue::kUnusable;
  const std::string path = WorkingPath(staged->name);
  if (IsTheSealedFile(path, *staged)) return NewCatalogue::kStaged;
  if (!StatusOf(path) && IsTheSealedFile(WorkingPath(CatalogueFileName), *staged)) {
    return NewCatalogue::kInstalled;
  }
  return NewCatalogue::kUnusable;
}

std::string DeletionShown(const TitleDeletion& deletion) {
  return "途中で終わっていたタイトルの削除 (番号 " + deletion.number + ")";
}

// Whether any step was taken: its file stands at its target.
bool AnyTaken(const std::vector<Step>& steps) {
  return std::any_of(steps.begin(), steps.end(), [](const Step& step) {
    const std::optional<struct stat> target = StatusOf(step.to);
    return target && Is(*target, step.file);
  });
}

SettledPlan Finish(const TitleDeletion& deletion, const JournalEntry& staged, NewCatalogue state) {
  Take(ForwardSteps(deletion));
  if (state == NewCatalogue::kStaged) Rename(WorkingPath(staged.name), WorkingPath(CatalogueFileName));
  if (deletion.dropped) {
    const std::string aside = WorkingPath(deletion.dropped->name);
    const std::optional<struct stat> kept = StatusOf(aside);
    if (kept && Is(*kept, *deletion.dropped->identity)) Remove(aside);
  }
  return {SettledPlan::Outcome::kFinished, DeletionShown(deletion) + "を仕上げました"};
}

// A staged file of a plan is the program's own to remove: the file recorded
// (or, announced and never recorded, an empty one), with the bytes sealed if
// it was sealed; changed, it is no longer only the program's, and stays.
// Gives a note naming a file kept.
std::string RemoveStagedIfOurs(const JournalEntry& staged, std::string_view what) {
  const std::string path = WorkingPath(staged.name);
  const std::optional<struct stat> status = StatusOf(path);
  // Its own file, links to it aside (a copy of the folder made with hard links keeps its own).
  const bool ours = status && S_ISREG(status->st_mode) &&
                    (staged.identity ? Is(*status, *staged.identity) : status->st_size == 0);
  if (ours && (!staged.sealed || HoldsBytes(path, *staged.sealed))) {
    Remove(path);
  } else if (ours) {
    return "\n記録と違う" + std::string(what) + " " + path + " は、消さずに残しました";
  }
  return "";
}

SettledPlan TakeBack(const TitleDeletion& deletion, const std::optional<JournalEntry>& staged) {
  const bool renamed = AnyTaken(ForwardSteps(deletion));
  Take(BackwardSteps(deletion));
  SettledPlan settled{SettledPlan::Outcome::kTakenBack, ""};
  const std::string kept = staged ? RemoveStagedIfOurs(*staged, "新しいタイトル一覧") : "";
  // Not marked ready and nothing renamed: a run stopped before its plan began, of which there is nothing to
  // tell.
  if (deletion.ready || renamed || !kept.empty()) {
    settled.note = DeletionShown(deletion) +
                   "を取り消しました。新しいタイトル一覧が見つからないか記録と違っていたため、タイトル一覧と"
                   "用語ファイルを削除の前に戻しました" +
                   kept;
  }
  return settled;
}

std::string Listed(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list += "\n" + path;
  return list;
}

void NameLookAlikes(Cleanup& done) {
  if (done.lookAlikes.empty()) return;
  std::string note =
      "次のファイルは、このプログラムが作ったと記録したものではないため、何もせずに残しました:";
  for (const std::string& name : done.lookAlikes) note += "\n" + WorkingPath(name);
  done.notes.push_back(note);
}

constexpr std::string_view kDamagedAdvice =
    "タイトル一覧と用語ファイルを確かめてから、このファイルを削除して下さい。削除するまで、作業フォルダーには"
    "書き込みません";

// A damaged journal goes to a name of its own, where it stays until the user removes it.
std::string SetAsideDamagedJournal() {
  const std::string journal = WorkingPath(kJournalFileName);
  const std::string aside = MakeUniqueSibling(journal, kDamagedEnding, [&](const std::string& name) {
    const int reason = RenameUnlessTaken(journal, name);
    if (reason == 0) return true;
    if (reason == EEXIST) return false;
    throw FileError(journal, FileAction::Write, reason);
  });
  SyncFolderOf(aside);
  return aside;
}

// What the journal records is finished or taken back, as far as it can be;
// gives false when something is left for the next try.
bool ActOn(const JournalContents& journal, Cleanup& done, int& finishedDeletion) {
  if (journal.damaged) {
    done.notes.push_back("書き込みの記録 " + WorkingPath(kJournalFileName) +
                         " は、途中で壊れているか、このプログラムが書いたものではないため、書かれた操作には"
                         "何もせずに " +
                         SetAsideDamagedJournal() + " として残しました。" + std::string(kDamagedAdvice));
    return true;
  }
  bool settled = true;
  // A restore's staged files are all its own to finish or take back.
  if (journal.restoration) {
    try {
      const SettledPlan restore = SettleRestore(journal);
      if (!restore.note.empty()) done.notes.push_back(restore.note);
      return restore.outcome != SettledPlan::Outcome::kUntouched;
    } catch (const UserError& error) {
      done.notes.push_back(
          "途中で終わっていたバックアップからの戻しを仕上げられませんでした。次に起動したとき"
          "に、もう一度試します。\n" +
          std::string(error.what()));
      return false;
    }
  }
  // A title deletion first: its staged catalogue is its own to finish or take back.
  if (journal.deletion) {
    try {
      const SettledPlan deletion = SettleTitleDeletion(journal);
      if (!deletion.note.empty()) done.notes.push_back(deletion.note);
      settled = deletion.outcome != SettledPlan::Outcome::kUntouched;
      if (deletion.outcome == SettledPlan::Outcome::kFinished) {
        finishedDeletion = std::stoi(journal.deletion->number);
      }
    } catch (const UserError& error) {
      done.notes.push_back("途中で終わっていたタイトルの削除を仕上げられませんでした。次に起動したときに、"
                           "もう一度試します。\n" +
                           std::string(error.what()));
      settled = false;
    }
  }
  // Staged files next: whether a set-aside file may go back depends on
  // whether a term file is in place.
  for (const bool setAside : {false, true}) {
    for (const JournalEntry& entry : journal.entries) {
      if (entry.setAside != setAside) continue;
      if (journal.deletion && entry.target == CatalogueFileName) continue;
      try {
        setAside ? FinishSetAside(entry, done) : FinishStaged(entry, done);
      } catch (const UserError& error) {
        done.notes.emplace_back(error.what());
        settled = false;
      }
    }
  }
  return settled;
}

}  // namespace

std::vector<std::string> FinishInterruptedWrites(int* finishedDeletion) {
  Cleanup done;
  int finished = 0;
  try {
    for (const std::string& path : DamagedJournals()) {
      done.notes.push_back("書き込みの記録 " + path +
                           " が残っています。途中で壊れているか、このプログラムが書いたものではないため、"
                           "書かれた操作には何もしていません。" +
                           std::string(kDamagedAdvice));
    }
    const JournalContents journal = ReadJournal();
    // Without a journal nothing was left half-done, and files that look
    // like leftovers are the user's: nothing to do or to say.
    if (!journal.found) return done.notes;
    std::set<std::string> named;
    for (const JournalEntry& entry : journal.entries) named.insert(entry.name);
    if (journal.deletion && journal.deletion->dropped) named.insert(journal.deletion->dropped->name);
    for (const std::string& name : LeftoverNames()) {
      if (!named.contains(name)) done.lookAlikes.insert(name);
    }
    // What settling replaces is backed up first; without a backup nothing is settled.
    if (const std::vector<std::string> files = FilesOfPlan(journal); !files.empty() && !journal.damaged) {
      try {
        MakeBackup({BackupKind::kOperation, "途中で終わっていた操作の片付け", {}, files}, std::time(nullptr));
      } catch (const UserError& error) {
        done.notes.push_back(
            "途中で終わっていた操作を片付ける前のバックアップを作れないため、その操作には何も"
            "していません。次に起動したときに、もう一度試します。\n" +
            std::string(error.what()));
        return done.notes;
      }
    }
    const bool settled = ActOn(journal, done, finished);
    NameLookAlikes(done);
    // What could not be finished is tried again at the next start.
    if (settled && !journal.damaged) RemoveJournal();
  } catch (const UserError& error) {
    done.notes.emplace_back(error.what());
  } catch (const std::filesystem::filesystem_error& error) {
    done.notes.emplace_back(FileError(".", FileAction::Read, error.code().value()).what());
  }
  if (finishedDeletion) *finishedDeletion = finished;
  return done.notes;
}

SettledPlan SettleTitleDeletion(const JournalContents& journal) {
  const TitleDeletion& deletion = journal.deletion.value();
  const auto catalogue = std::find_if(
      journal.entries.begin(), journal.entries.end(),
      [](const JournalEntry& entry) { return !entry.setAside && entry.target == CatalogueFileName; });
  const std::optional<JournalEntry> staged =
      catalogue == journal.entries.end() ? std::nullopt : std::optional<JournalEntry>(*catalogue);
  std::vector<std::string> names;
  if (deletion.dropped) names.push_back(deletion.dropped->target);
  for (const TermFileMove& move : deletion.moves) names.insert(names.end(), {move.from, move.to});
  for (const std::string& name : names) {
    if (!IsTermFileName(name)) {
      return {SettledPlan::Outcome::kUntouched, DeletionShown(deletion) +
                                                    "の記録に用語ファイルではない名前 " + WorkingPath(name) +
                                                    " があるため、何もしていません"};
    }
  }
  const NewCatalogue state = StateOf(staged);
  // Finished only with the very catalogue sealed for it: without it the
  // renamed term files would pair every later title with another's records.
  const bool mayFinish =
      state == NewCatalogue::kInstalled || (deletion.ready && state == NewCatalogue::kStaged);
  // What is named when neither can be done is what stands in the way of the
  // one that was tried first.
  std::vector<std::string> obstacles;
  if (mayFinish) {
    obstacles = Obstacles(ForwardSteps(deletion), deletion.dropped.has_value());
    if (obstacles.empty()) return Finish(deletion, *staged, state);
  }
  if (state != NewCatalogue::kInstalled) {
    const std::vector<std::string> back = Obstacles(BackwardSteps(deletion), false);
    if (back.empty()) return TakeBack(deletion, staged);
    if (obstacles.empty()) obstacles = back;
  }
  return {SettledPlan::Outcome::kUntouched,
          DeletionShown(deletion) +
              "は、次のファイルが記録と合わないため、仕上げることも取り消すこともできません。何も変えていませ"
              "ん:" +
              Listed(obstacles) + "\nファイルを確かめて下さい。記録 " + WorkingPath(kJournalFileName) +
              " があるうちは、起動のたびにお知らせし、作業フォルダーには書き込みません"};
}

SettledPlan SettleRestore(const JournalContents& journal) {
  const Restoration& restoration = journal.restoration.value();
  const std::string shown = "途中で終わっていたバックアップ " + restoration.backup + " からの戻し";
  if (!restoration.ready) {
    std::string kept;
    for (const JournalEntry& staged : journal.entries) kept += RemoveStagedIfOurs(staged, "戻すファイル");
    return {SettledPlan::Outcome::kTakenBack, shown + "を取り消しました。ファイルは戻す前のままです" + kept};
  }
  std::vector<const JournalEntry*> toRename;
  std::vector<std::string> obstacles;
  for (const JournalEntry& staged : journal.entries) {
    const std::string path = WorkingPath(staged.name);
    if (staged.identity && staged.sealed && IsTheSealedFile(path, staged)) {
      toRename.push_back(&staged);
    } else if (!staged.identity || !staged.sealed || StatusOf(path) ||
               !IsTheSealedFile(WorkingPath(staged.target), staged)) {
      obstacles.push_back(path + " (戻すファイルが見つからないか、記録と違います)");
    }
  }
  if (!obstacles.empty()) {
    return {SettledPlan::Outcome::kUntouched,
            shown + "は、次のファイルが記録と合わないため、仕上げられません。何も変えていません:" +
                Listed(obstacles) + "\nファイルを確かめて下さい。記録 " + WorkingPath(kJournalFileName) +
                " があるうちは、起動のたびにお知らせし、作業フォルダーには書き込みません"};
  }
  for (const JournalEntry* staged : toRename) Rename(WorkingPath(staged->name), WorkingPath(staged->target));
  for (const FileRemoval& removal : restoration.removals) {
    const std::string path = WorkingPath(removal.name);
    const std::optional<struct stat> status = StatusOf(path);
    if (status && Is(*status, removal.identity)) Remove(path);
  }
  return {SettledPlan::Outcome::kFinished, shown + "を仕上げました"};
}

}  // namespace pokopen
