#pragma once

#include <algorithm>
#include <sstream>
#include <string>

namespace pokopen {

// Gives the source one byte a read, so that no field lies whole in the
// reader's buffer and each is taken byte run by byte run.
class OneByteAtATime final : public std::stringbuf {
 public:
  explicit OneByteAtATime(const std::string& text) : std::stringbuf(text) {}

 protected:
  std::streamsize xsgetn(char* into, std::streamsize count) override {
    return std::stringbuf::xsgetn(into, std::min<std::streamsize>(count, 1));
  }
};

}  // namespace pokopen
