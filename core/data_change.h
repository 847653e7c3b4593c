#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What an operation changed in the working folder's data, as it tells every
// window that shows data (Screen::DataChanged); each reads again what it shows.
namespace pokopen {

struct DataChange {
  enum class Of {
    kTitlesAdded,    // titles made or imported: those listed stay as they are
    kTitlesChanged,  // titles renamed or deleted, or unfinished work settled
    kRecords,        // the records of one term file written, added or deleted
  };
  Of of = Of::kTitlesChanged;
  // kTitlesChanged: the number of a title deleted, 0 for none. Every later
  // title moved down one number, its term file with it.
  int deletedTitle = 0;
  // kRecords: the term file, and the positions deleted from it, ascending
  // (none when records were only written or added).
  std::string termFileName;
  std::vector<std::int32_t> removed;
  // The files were put back whole from a backup: whatever they hold may
  // differ, and every title, count and record on show is read again.
  bool replaced = false;
};

inline DataChange TitlesAdded() { return {DataChange::Of::kTitlesAdded, 0, {}, {}, false}; }

inline DataChange TitlesChanged(int deletedTitle = 0) {
  return {DataChange::Of::kTitlesChanged, deletedTitle, {}, {}, false};
}

inline DataChange RecordsChanged(std::string termFileName, std::vector<std::int32_t> removed = {}) {
  return {DataChange::Of::kRecords, 0, std::move(termFileName), std::move(removed), false};
}

// A restore put the catalogue, or a term file, back whole.
inline DataChange CatalogueReplaced() { return {DataChange::Of::kTitlesChanged, 0, {}, {}, true}; }
inline DataChange TermFileReplaced(std::string termFileName) {
  return {DataChange::Of::kRecords, 0, std::move(termFileName), {}, true};
}

}  // namespace pokopen
