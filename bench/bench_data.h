#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/maintenance/term_import.h"

namespace pokopen::bench {

inline constexpr std::int32_t kQuizRecords = 100'000;
inline constexpr int kStartUpTitles = 99;
inline constexpr std::int32_t kStartUpRecords = 1'000;
inline constexpr std::int64_t kImportPairs = 100'000;
inline const std::vector<std::int64_t> kImportSizes = {1'000, 10'000, 100'000, 1'000'000};

// The files every benchmark works on, made in a temporary folder at start.
struct BenchData {
  std::string root;
  std::string quiz;          // tango01.txt of kQuizRecords records
  std::string startUp;       // a catalogue of kStartUpTitles titles, the first with kStartUpRecords records
  std::string emptyStartUp;  // no catalogue at all
  std::string writes;        // scratch folder of the record writes
  std::string imports;       // working folder of the in-process imports
  std::string importProcesses;  // working folder of the imports run as processes
};

// Makes the folder and its files; Data() gives them from then on.
void PrepareData();
const BenchData& Data();
// Removes the folder and everything in it.
void RemoveData();

// The comma-separated source of that many pairs, written on first use.
const std::string& CsvSource(std::int64_t pairs, SourceEncoding encoding);

// Makes folder the working directory, where every data file is opened.
void EnterFolder(const std::string& folder);

// Removes what an import leaves in the working folder: catalogue, term file, scratch file.
void ClearImport(const std::string& folder);

}  // namespace pokopen::bench
