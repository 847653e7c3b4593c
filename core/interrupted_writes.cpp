#include "core/interrupted_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "core/catalogue.h"
#include "core/errors.h"
#include "core/file_stream.h"
#include "core/intent_journal.h"
#include "core/numbers.h"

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
    done.notes.push_back("前回、途中で終わった書き込みを仕上げ、用語ファイル " + entry.target +
                         " を作りました");
  } else if (S_ISREG(term->st_mode) && term->st_size == 0) {
    Rename(path, termPath);
    done.notes.push_back("前回置けなかった読み込みの用語を、空だった用語ファイル " + entry.target +
                         " に置きました");
  } else {
    done.notes.push_back("前回置けなかった読み込みの用語を " + path + " に残しました。用語ファイル " +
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

// Renames from to to when from is still the recorded file and to is free;
// a step already taken (from gone or another file) is passed over.
void RenameIfStill(const std::string& from, const std::string& to, FileIdentity file) {
  const std::optional<struct stat> source = StatusOf(from);
  if (!source || !Is(*source, file)) return;
  if (const int reason = RenameUnlessTaken(from, to); reason != 0)
    throw FileError(to, FileAction::Write, reason);
  SyncFolderOf(to);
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

void NameLookAlikes(Cleanup& done) {
  if (done.lookAlikes.empty()) return;
  std::string note =
      "次のファイルは、このプログラムが作ったと記録したものではないため、何もせずに残しました:";
  for (const std::string& name : done.lookAlikes) note += "\n" + WorkingPath(name);
  done.notes.push_back(note);
}

}  // namespace

std::vector<std::string> FinishInterruptedWrites() {
  Cleanup done;
  try {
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
    if (journal.damaged) {
      done.notes.push_back("前回の書き込みの記録 " + WorkingPath(kJournalFileName) +
                           " が途中で壊れていたため、そこに書かれたファイルには何もしていません");
    }
    bool failed = false;
    // A title deletion first: its staged catalogue is its own to finish or take back.
    if (journal.deletion && !journal.damaged) {
      try {
        FinishTitleDeletion(journal);
        if (journal.deletion->ready) {
          done.notes.push_back("前回、途中で終わったタイトルの削除を仕上げました");
        }
      } catch (const UserError& error) {
        done.notes.push_back("前回、途中で終わったタイトルの削除を仕上げられませんでした。次に起動したときに"
                             "、もう一度試します。\n" +
                             std::string(error.what()));
        failed = true;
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
          failed = true;
        }
      }
    }
    NameLookAlikes(done);
    // What could not be finished is tried again at the next start.
    if (!failed) RemoveJournal();
  } catch (const UserError& error) {
    done.notes.emplace_back(error.what());
  } catch (const std::filesystem::filesystem_error& error) {
    done.notes.emplace_back(FileError(".", FileAction::Read, error.code().value()).what());
  }
  return done.notes;
}

void FinishTitleDeletion(const JournalContents& journal) {
  const TitleDeletion& deletion = journal.deletion.value();
  const auto catalogue = std::find_if(
      journal.entries.begin(), journal.entries.end(),
      [](const JournalEntry& entry) { return !entry.setAside && entry.target == CatalogueFileName; });
  const std::optional<JournalEntry> staged =
      catalogue == journal.entries.end() ? std::nullopt : std::optional<JournalEntry>(*catalogue);
  const std::optional<struct stat> stagedStatus = staged ? StatusOf(WorkingPath(staged->name)) : std::nullopt;
  const bool stagedIsOurs = stagedStatus && IsOurs(*staged, *stagedStatus);
  if (!deletion.ready) {
    if (stagedIsOurs) Remove(WorkingPath(staged->name));
    return;
  }
  const auto requireTermFileName = [](const std::string& name) {
    if (!IsTermFileName(name)) throw FileError(WorkingPath(name), FileAction::Write, kNotAFile);
  };
  if (deletion.dropped) {
    requireTermFileName(deletion.dropped->target);
    RenameIfStill(WorkingPath(deletion.dropped->target), WorkingPath(deletion.dropped->name),
                  *deletion.dropped->identity);
  }
  for (const TermFileMove& move : deletion.moves) {
    requireTermFileName(move.from);
    requireTermFileName(move.to);
    RenameIfStill(WorkingPath(move.from), WorkingPath(move.to), move.identity);
  }
  if (stagedIsOurs) Rename(WorkingPath(staged->name), WorkingPath(CatalogueFileName));
  if (deletion.dropped) {
    const std::string aside = WorkingPath(deletion.dropped->name);
    const std::optional<struct stat> kept = StatusOf(aside);
    if (kept && Is(*kept, *deletion.dropped->identity)) Remove(aside);
  }
}

}  // namespace pokopen
