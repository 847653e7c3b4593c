#include "core/interrupted_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "core/catalogue.h"
#include "core/errors.h"
#include "core/file_stream.h"
#include "core/numbers.h"

namespace pokopen {
namespace {

// What was left beside one term file name.
struct Leftovers {
  std::vector<std::string> staged;
  std::vector<std::string> setAside;
};

// "tango07.txt" when name is that term file's name + "." + anything; else nothing.
std::optional<std::string> TermFileNameBefore(std::string_view name) {
  constexpr std::string_view kPrefix = "tango";
  constexpr std::string_view kExtension = ".txt.";
  const std::size_t length = kPrefix.size() + 2 + kExtension.size();
  if (name.size() <= length || !name.starts_with(kPrefix)) return std::nullopt;
  if (!IsDigit(name[5]) || !IsDigit(name[6]) || name.substr(7, kExtension.size()) != kExtension) {
    return std::nullopt;
  }
  return std::string(name.substr(0, length - 1));
}

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return status;
  if (errno == ENOENT) return std::nullopt;
  throw FileError(path, FileAction::Open, errno);
}

void Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError(path, FileAction::Write, errno);
}

void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) throw FileError(to, FileAction::Write, errno);
  SyncFolderOf(to);
}

// Every staged or set-aside file of the working directory, by term file
// name; scratch files staged for "work.tmp" are removed on the way.
std::map<std::string, Leftovers> FindLeftovers(std::vector<std::string>& notes) {
  std::map<std::string, Leftovers> found;
  const std::string scratchPrefix = std::string(kScratchFileName) + ".";
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    const bool staged = name.ends_with(kStagedEnding);
    if (staged && name.starts_with(scratchPrefix)) {
      try {
        Remove(WorkingPath(name));
      } catch (const FileError& error) {
        notes.emplace_back(error.what());
      }
      continue;
    }
    const std::optional<std::string> termFile = TermFileNameBefore(name);
    if (!termFile) continue;
    if (staged) found[*termFile].staged.push_back(WorkingPath(name));
    if (name.ends_with(kSetAsideEnding)) found[*termFile].setAside.push_back(WorkingPath(name));
  }
  return found;
}

// Finishes or takes back what was left beside one term file.
void PutRight(const std::string& termFileName, Leftovers& left, std::vector<std::string>& notes) {
  const std::string termPath = WorkingPath(termFileName);
  const bool listed = TitleWithTermFile(termFileName).has_value();
  std::sort(left.staged.begin(), left.staged.end());
  for (const std::string& staged : left.staged) {
    // Only a regular file is ever put in place: a link planted at a staged
    // name is taken away, never installed.
    const std::optional<struct stat> status = StatusOf(staged);
    if (listed && !StatusOf(termPath) && status && S_ISREG(status->st_mode)) {
      Rename(staged, termPath);
      notes.push_back("前回、途中で終わった書き込みを仕上げ、用語ファイル " + termFileName + " を作りました");
    } else {
      Remove(staged);
    }
  }
  for (const std::string& setAside : left.setAside) {
    const std::optional<struct stat> term = StatusOf(termPath);
    const std::optional<struct stat> kept = StatusOf(setAside);
    if (!kept) continue;
    if (term && term->st_dev == kept->st_dev && term->st_ino == kept->st_ino) {
      Remove(setAside);  // a second name of the term file, holding nothing of its own
    } else if (!term && !listed && S_ISREG(kept->st_mode)) {
      Rename(setAside, termPath);
    } else {
      notes.push_back("ファイル " + setAside + " は、読み込みで置き換えた以前の " + termFileName +
                      " です。要らなければ削除して下さい");
    }
  }
}

}  // namespace

std::vector<std::string> FinishInterruptedWrites() {
  std::vector<std::string> notes;
  try {
    for (auto& [termFileName, left] : FindLeftovers(notes)) {
      try {
        PutRight(termFileName, left, notes);
      } catch (const UserError& error) {
        notes.emplace_back(error.what());
      }
    }
  } catch (const std::filesystem::filesystem_error& error) {
    notes.emplace_back(FileError(".", FileAction::Read, error.code().value()).what());
  }
  return notes;
}

}  // namespace pokopen
