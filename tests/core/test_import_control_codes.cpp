#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/maintenance/term_import.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

// Every code below 0x20, alone among text bytes: tab, line feed, form feed,
// carriage return and the end-of-file mark 0x1A are text, the rest make the
// file binary, wherever in the chunk they stand.
TEST(DetectEncoding, TellsEachControlCodeAsTextOrBinary) {
  WorkDir dir;
  for (int code = 0; code < 0x20; ++code) {
    const bool text = code == '\t' || code == '\n' || code == '\f' || code == '\r' || code == 0x1A;
    for (const std::size_t before : {0u, 1u, 37u}) {
      dir.Write("source.csv", std::string(before, 'a') + static_cast<char>(code) + "b,c");
      if (text) {
        EXPECT_NO_THROW(DetectEncoding("./source.csv")) << "code " << code;
      } else {
        EXPECT_THROW(DetectEncoding("./source.csv"), Refusal) << "code " << code;
      }
    }
  }
}

}  // namespace
}  // namespace pokopen
