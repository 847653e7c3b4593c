#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/files/catalogue.h"

// Renaming and deleting titles. Both rewrite the catalogue whole, beside it,
// and a deletion renames the term files of the titles after the one deleted
// down one number, so that title k stays at record k with tangoK.txt. Every
// step is recorded in the journal first, so that a run killed at any point
// leaves, after the next start, either the files before or the files after.
namespace pokopen {

struct Context;

// A title of the catalogue with the number of records of its term file.
struct ListedTitle {
  TitleRecord record;
  std::int32_t recordCount = 0;
};

// Records 1 to 100 of the catalogue, up to the first end marker, each with
// its record count; a term file never made counts none and is not made.
std::vector<ListedTitle> ListTitlesWithCounts();

// Writes the typed text as the title field of the title's record (found by
// its number and title), by the rules of title creation: not blank, cut to
// 30 bytes at a whole character (and said so), CP932 only. Refuses a name
// that is the same title as another one by the title-identity rule, since a
// look-up could not tell the two apart. The main window's title box and the
// record window's title follow. The context's screen is the main window's.
void RenameTitle(Context& context, const TitleRecord& title, std::string_view typed);

// Asks, naming the title and its record count, whether to delete it; on はい
// the title leaves the catalogue, its term file is removed, and the titles
// after it move down one number with their term files. The term files in use
// and in the record window follow; when one of them was the deleted title's,
// the first title takes its place, as at start-up, and a running test on it
// stops. Gives true when deleted. The context's screen is the main window's.
bool DeleteTitle(Context& context, const TitleRecord& title);

}  // namespace pokopen
