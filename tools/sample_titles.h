#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/catalogue.h"

// The sample titles shipped with the program, kept as readable UTF-8 text and
// turned into catalogue and term files by the program's own operations.
namespace pokopen::samples {

struct SampleTitle {
  std::string title;
  std::vector<TermRecord> records;
};

// Parses one source: the first line is the title, every further line a term
// and its content separated by one tab, lines ending in LF. Throws
// std::runtime_error naming "source:line" for a line that breaks this form or
// for a text that CP932 cannot hold or its field is too narrow for, since the
// files would silently differ from the source.
SampleTitle ParseSampleTitle(std::string_view text, std::string_view sourceName);

// ParseSampleTitle on the contents of a file.
SampleTitle ReadSampleTitle(const std::filesystem::path& source);

// Registers the titles, in order, in the catalogue of the working directory
// and writes each one's term file. Refuses, before writing anything, a
// directory that already holds the catalogue or one of the term files, and
// two titles that the catalogue would take for the same title.
void WriteSampleTitles(const std::vector<SampleTitle>& titles);

}  // namespace pokopen::samples
