// The import's look at a chosen file of any bytes: the fixed-form check,
// the encoding detection and the conversion into "work.tmp". A refusal is
// fine; otherwise "work.tmp" holds whole term records only.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "check.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/maintenance/term_import.h"
#include "work_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* source = "source.csv";
  WriteWhole(source, reinterpret_cast<const char*>(data), size);
  const bool fixed = pokopen::IsFixedFormat(source);
  FUZZ_CHECK(!fixed || (size >= pokopen::kTermRecordSize && data[110] == '\r' && data[111] == '\n'));

  std::remove("work.tmp");
  pokopen::Conversion conversion;
  try {
    conversion = pokopen::ConvertCsv(source);
  } catch (const pokopen::UserError&) {
    struct stat status {};
    FUZZ_CHECK(::stat("work.tmp", &status) != 0);  // a refused conversion leaves no scratch file
    return 0;
  }
  std::ifstream scratch("work.tmp", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(scratch), std::istreambuf_iterator<char>()};
  FUZZ_CHECK(conversion.records >= 1);
  FUZZ_CHECK(bytes.size() == static_cast<std::size_t>(conversion.records) * pokopen::kTermRecordSize);
  for (std::size_t at = 0; at < bytes.size(); at += pokopen::kTermRecordSize) {
    const std::string record = bytes.substr(at, pokopen::kTermRecordSize);
    FUZZ_CHECK(record.ends_with("\r\n"));
    FUZZ_CHECK(record.substr(pokopen::kTermWidth, pokopen::kReservedWidth) == std::string(10, ' '));
  }
  return 0;
}
