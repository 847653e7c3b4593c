/*
 * Turns tab-separated UTF-8 sources into the catalogue and term files of the working directory.
 * Reading a source checks it line by line and yields a title with its records, and writing takes
 * the whole set of titles afterwards. Bad sources, titles that count as the same and files already
 * present all end in an exception before the first write, so callers should parse every source
 * before they write.
 */
#include "tools/sample_titles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/errors.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"

namespace pokopen::samples {
namespace {

// Ties the checks to one line, so that every failure reads "source:line: reason". It keeps only a
// view of the source name, which must outlive it.
class SourceLine {
 public:
  SourceLine(std::string_view sourceName, int number) : sourceName_(sourceName), number_(number) {}

  [[noreturn]] void Fail(std::string_view why) const {
    std::ostringstream message;
    message << sourceName_ << ':' << number_ << ": " << why;
    throw std::runtime_error(message.str());
  }

  // The text as it stands, checked to fit a field of width bytes exactly as
  // written: no blanks at either end (they would be lost in the blank fill),
  // nothing CP932 cannot hold, nothing cut.
  std::string FieldText(std::string_view text, std::size_t width, std::string_view what) const {
    if (text.empty()) Fail(std::string(what) + " is empty");
    if (text.front() == ' ' || text.back() == ' ') {
      Fail(std::string(what) + " begins or ends with a blank");
    }
    // The encoded bytes serve only to measure and check; the text is returned in UTF-8. Width
    // counts CP932 bytes, not characters: 鳥 takes 3 bytes in UTF-8 but 2 here.
    std::string bytes;
    try {
      bytes = cp932::Encode(text);
    } catch (const Refusal& refusal) {
      Fail(refusal.what());
    }
    if (bytes.size() > width) {
      Fail(std::string(what) + " takes " + std::to_string(bytes.size()) + " bytes in CP932, more than " +
           std::to_string(width));
    }
    return std::string(text);
  }

 private:
  std::string_view sourceName_;
  int number_;
};

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Looks for the files that numbers 1 to titleCount would use: three titles check 01, 02 and 03.
void RefuseExistingData(std::size_t titleCount) {
  if (std::filesystem::exists(CatalogueFileName)) {
    throw std::runtime_error(std::string(CatalogueFileName) + " already exists here");
  }
  for (std::size_t n = 1; n <= titleCount; ++n) {
    const auto termFile = TermFileNameOf(TitleRecord{TwoDigits(static_cast<int>(n)), ""});
    if (termFile && std::filesystem::exists(*termFile)) {
      throw std::runtime_error(*termFile + " already exists here");
    }
  }
}

void RefuseSameTitles(const std::vector<SampleTitle>& titles) {
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // Starting at i + 1 compares each pair once and no title with itself.
    for (std::size_t j = i + 1; j < titles.size(); ++j) {
      if (TitlePrefixDiffers(titles[i].title, titles[j].title) == 0) {
        throw std::runtime_error("\"" + titles[i].title + "\" and \"" + titles[j].title +
                                 "\" count as the same title");
      }
    }
  }
}

}  // namespace

SampleTitle ParseSampleTitle(std::string_view text, std::string_view sourceName) {
  SampleTitle sample;
  int number = 0;
  while (!text.empty()) {
    const SourceLine line(sourceName, ++number);
    const auto end = text.find('\n');
    // The final line needs its LF too, so a source cut off in the middle of a line is refused
    // rather than read short.
    if (end == std::string_view::npos) line.Fail("the last line does not end in LF");
    const std::string_view content = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (content.find('\r') != std::string_view::npos) line.Fail("holds a CR");

    if (number == 1) {
      sample.title = line.FieldText(content, kTitleWidth, "the title");
      continue;
    }
    const auto tab = content.find('\t');
    // An empty line has no tab and is refused here as well, even at the end of the source.
    if (tab == std::string_view::npos || content.find('\t', tab + 1) != std::string_view::npos) {
      line.Fail("needs a term and its content separated by one tab");
    }
    sample.records.push_back(TermRecord{line.FieldText(content.substr(0, tab), kTermWidth, "the term"),
                                        std::string(kReservedWidth, ' '),
                                        line.FieldText(content.substr(tab + 1), kTermWidth, "the content")});
  }
  // The loop never ran, so the source was empty. A source with only a title line passes and gives
  // no records.
  if (number == 0) SourceLine(sourceName, 1).Fail("has no title");
  return sample;
}

SampleTitle ReadSampleTitle(const std::filesystem::path& source) {
  std::ifstream in(source, std::ios::binary);
  if (!in) throw std::runtime_error(source.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  // Both temporary strings live until the call returns, and the result owns its texts, so no view
  // into them is left over.
  return ParseSampleTitle(text.str(), source.string());
}

void WriteSampleTitles(const std::vector<SampleTitle>& titles) {
  // Both checks come before the loop, so a refusal leaves the directory as it was.
  RefuseSameTitles(titles);
  RefuseExistingData(titles.size());
  for (const SampleTitle& sample : titles) {
    const TitleRecord record = MakeTitleRecord(sample.title);
    AppendTitle(record);
    const std::string termFile = CreateTermFile(record);
    std::int32_t n = 0;
    // The count is raised before use, so the first record is written at position 1.
    for (const TermRecord& term : sample.records) WriteTerm(termFile, ++n, term);
  }
}

}  // namespace pokopen::samples
