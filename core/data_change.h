#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// What an operation changed in the working folder's data, as it tells every
// window that shows data (Screen::DataChanged); each reads again what it shows.
namespace pokopen {

struct DataChange {
  enum class Of {
    kCatalogue,  // titles made, renamed or deleted, or work left unfinished settled
    kRecords,    // the records of one term file written, added or deleted
  };
  Of of = Of::kCatalogue;
  // kCatalogue: the number of a title deleted, 0 for none. Every later title
  // moved down one number, its term file with it.
  int deletedTitle = 0;
  // kRecords: the term file, and the positions deleted from it, ascending
  // (none when records were only written or added).
  std::string termFileName;
  std::vector<std::int32_t> removed;
};

// Where the record at position stands after the change removed records of
// its file: one place up for each removed before it; 0 when it was removed.
inline std::int32_t PositionAfter(const std::vector<std::int32_t>& removed, std::int32_t position) {
  if (std::binary_search(removed.begin(), removed.end(), position)) return 0;
  return position - static_cast<std::int32_t>(std::lower_bound(removed.begin(), removed.end(), position) -
                                              removed.begin());
}

}  // namespace pokopen
