/*
 * Builds the files the benchmarks work on and hands out their paths. PrepareData makes a temporary
 * folder with its subfolders and writes the term files and the catalogue; it must run before
 * CsvSource, which writes its sources under the same root when they are first asked for. All text
 * derives from record numbers, so equal sizes give equal contents in every run. RemoveData deletes
 * the whole tree at the end.
 */
#include "bench/bench_data.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

#include "core/files/catalogue.h"
#include "core/text/cp932.h"

namespace pokopen::bench {
namespace {

BenchData data;
// Paths of the sources written so far. CsvSource returns references into this map, which stay
// valid as it grows because std::map does not move its elements.
std::map<std::pair<std::int64_t, SourceEncoding>, std::string> sources;

constexpr std::int64_t kLinesPerChunk = 10'000;

std::ofstream OpenForWriting(const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + path);
  return file;
}

// Pads with zeros but never cuts: 7 at two digits gives "07", 100 gives "100". Without the max, a
// longer number would make the count negative and the cast turn it into a huge size.
std::string Numbered(std::int64_t number, int digits) {
  std::string text = std::to_string(number);
  return std::string(static_cast<std::size_t>(std::max<int>(0, digits - static_cast<int>(text.size()))),
                     '0') +
         text;
}

TermRecord NumberedTerm(std::int64_t n) {
  return {"用語" + Numbered(n, 7), "", "内容の説明 " + Numbered(n, 7) + "、例文つき"};
}

void WriteTermFile(const std::string& path, std::int64_t records) {
  std::ofstream file = OpenForWriting(path);
  for (std::int64_t n = 1; n <= records; ++n) file << EncodeTermRecord(NumberedTerm(n));
}

void WriteCatalogue(const std::string& path, int titles) {
  std::ofstream file = OpenForWriting(path);
  for (int n = 1; n <= titles; ++n) file << EncodeTitleRecord({Numbered(n, 2), "タイトル " + Numbered(n, 2)});
}

// One pair a line, the term bare, the content quoted with a comma inside:
// the reader's common paths and its quoted one.
std::string CsvLine(std::int64_t n) {
  // The remainder keeps the ending at two digits: pair 123 ends in "その23", pair 100 in "その00".
  const TermRecord term = NumberedTerm(n);
  return term.term + ",\"" + term.content + ", その" + Numbered(n % 100, 2) + "\"\r\n";
}

void WriteCsv(const std::string& path, std::int64_t pairs, SourceEncoding encoding) {
  std::ofstream file = OpenForWriting(path);
  // Each chunk holds whole lines, so encoding it separately splits no character; 25,000 pairs make
  // chunks of 10,000, 10,000 and 5,000.
  for (std::int64_t first = 1; first <= pairs; first += kLinesPerChunk) {
    std::string chunk;
    for (std::int64_t n = first; n < first + kLinesPerChunk && n <= pairs; ++n) chunk += CsvLine(n);
    file << (encoding == SourceEncoding::Cp932 ? cp932::Encode(chunk) : chunk);
  }
}

std::string MakeFolder(const std::string& name) {
  const std::string folder = data.root + "/" + name;
  std::filesystem::create_directory(folder);
  return folder;
}

}  // namespace

void PrepareData() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pokopen-bench.XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  // Set before the subfolders are made, so RemoveData can clear a half-built tree if a later step
  // throws.
  data.root = pattern;
  data.quiz = MakeFolder("quiz");
  data.startUp = MakeFolder("start-up");
  data.emptyStartUp = MakeFolder("empty-start-up");
  data.writes = MakeFolder("writes");
  data.imports = MakeFolder("imports");
  data.importProcesses = MakeFolder("import-processes");
  MakeFolder("sources");

  WriteTermFile(data.quiz + "/tango01.txt", kQuizRecords);
  WriteCatalogue(data.startUp + "/tatol.txt", kStartUpTitles);
  WriteTermFile(data.startUp + "/tango01.txt", kStartUpRecords);
}

const BenchData& Data() { return data; }

void RemoveData() {
  if (data.root.empty()) return;
  // With the error code given, a failed removal is not thrown to the caller.
  std::error_code ignored;
  std::filesystem::remove_all(data.root, ignored);
}

const std::string& CsvSource(std::int64_t pairs, SourceEncoding encoding) {
  std::string& path = sources[{pairs, encoding}];
  // The lookup above inserts an empty path for a new key, which marks a source not yet written.
  if (path.empty()) {
    path = data.root + "/sources/" + std::to_string(pairs) +
           (encoding == SourceEncoding::Cp932 ? "-cp932.csv" : "-utf8.csv");
    WriteCsv(path, pairs, encoding);
  }
  return path;
}

void EnterFolder(const std::string& folder) {
  if (::chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder);
}

void ClearImport(const std::string& folder) {
  for (const char* name : {"tatol.txt", "tango01.txt", "work.tmp"}) {
    // A file that does not exist is no error here, so an empty folder passes too.
    std::filesystem::remove(folder + "/" + name);
  }
}

}  // namespace pokopen::bench
