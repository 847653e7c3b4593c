// 一覧's search on any text: each text folds as utf8proc's NFKC_Casefold
// folds it (bytes that are not UTF-8 as they are), a search built from
// lines of the input finds every line's own record, and the input read as
// a term file gives, in its one pass, the fields and keys of its records
// read whole and folded one by one.
#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/maintenance/record_list.h"
#include "core/text/text_checks.h"
#include "work_folder.h"

namespace {

// The library's own NFKC_Casefold, which reads up to a NUL.
std::string LibraryFolded(const std::string& text) {
  utf8proc_uint8_t* folded = utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
  if (folded == nullptr) return text;
  std::string result(reinterpret_cast<const char*>(folded));
  std::free(folded);
  return result;
}

void CheckListedRead(std::string_view bytes) {
  WriteWhole("tango01.txt", bytes.data(), bytes.size());
  const std::vector<pokopen::TermRecord> whole = pokopen::ReadAllTerms("tango01.txt");
  const pokopen::ListedRecords listed = pokopen::ReadListedRecords("tango01.txt");
  FUZZ_CHECK(listed.records.size() == whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const std::string term(pokopen::WithoutTrailingBlanks(whole[i].term));
    const std::string content(pokopen::WithoutTrailingBlanks(whole[i].content));
    FUZZ_CHECK(listed.records.Term(i) == term && listed.records.Content(i) == content);
    FUZZ_CHECK(listed.search.Key(i) == pokopen::SearchFolded(term) + "\n" + pokopen::SearchFolded(content));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string text(input.substr(0, input.find('\0')));
  FUZZ_CHECK(pokopen::SearchFolded(text) == LibraryFolded(text));

  // Lines in pairs, term and content: folded one after another, so a long
  // decomposition of one is followed by the others.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() % 2 != 0) lines.emplace_back();
  std::vector<pokopen::TermRecord> records;
  for (std::size_t i = 0; i < lines.size(); i += 2) records.push_back({lines[i], "", lines[i + 1]});
  const pokopen::RecordSearch search(records);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = pokopen::WithoutTrailingBlanks(lines[i]);
    const std::vector<std::int32_t> found = search.Matching(line);
    const auto record = static_cast<std::int32_t>(i / 2);
    FUZZ_CHECK(std::find(found.begin(), found.end(), record) != found.end());
  }
  CheckListedRead(input);
  return 0;
}
