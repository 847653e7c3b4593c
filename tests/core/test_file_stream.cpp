// Reads of a file through InputFile in every size its callers ask for: a
// byte at a time through its buffer, and large reads straight into the
// caller's room, in any mixture, give the file's bytes in order and the right
// position. Writes through StagedFile of every size, some kept back and some
// written from the caller's buffer, give the bytes in the order written.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files/file_stream.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

// Bytes that show any one lost, doubled or moved: no run repeats soon.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

struct ReadCase {
  const char* name;
  // Sizes asked for in turn, again and again until the end; 0 takes one byte with sbumpc.
  std::vector<std::streamsize> sizes;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class InputFileReads : public testing::TestWithParam<ReadCase> {};

TEST_P(InputFileReads, GiveTheFileInOrderWithItsPosition) {
  // Larger than the buffer, and ending where no read size divides it.
  const std::string bytes = Pattern((1 << 17) + 4099);
  WorkDir dir;
  dir.Write("source.bin", bytes);
  InputFile file("source.bin");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first reading" : "after a rewind");
    std::string read;
    for (std::size_t n = 0;; ++n) {
      const std::streamsize size = GetParam().sizes[n % GetParam().sizes.size()];
      if (size == 0) {
        const int byte = file.sbumpc();
        if (byte == std::char_traits<char>::eof()) break;
        read += static_cast<char>(byte);
      } else {
        std::string room(static_cast<std::size_t>(size), '\0');
        const std::streamsize got = file.sgetn(room.data(), size);
        read.append(room, 0, static_cast<std::size_t>(got));
        // Short only at the end.
        if (got < size) {
          ASSERT_EQ(read.size(), bytes.size());
          break;
        }
      }
      ASSERT_EQ(file.Position(), static_cast<std::int64_t>(read.size()));
    }
    EXPECT_EQ(file.Position(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(read.size(), bytes.size());
    EXPECT_TRUE(read == bytes) << "the bytes read differ from the file's";
    file.Rewind();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFileReads,
    testing::Values(ReadCase{"bytes_one_by_one", {0}}, ReadCase{"reads_of_the_reader_s_buffer", {1 << 14}},
                    ReadCase{"reads_larger_than_the_file_s_buffer", {100'000}},
                    // A byte first leaves the buffer almost full, to be taken before reading in place.
                    ReadCase{"a_byte_then_large_reads", {0, 1 << 14, 1 << 14, 70'000}},
                    ReadCase{"small_reads_among_large_ones", {4095, 4096, 1, 0, 65'537, 3}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A file whose reads fail: the kernel's own memory file of this process
// reads EIO at address 0, which nothing maps. Both kinds of read name the
// file and the reason.
TEST(InputFile, AFailedReadThrowsNamingTheFile) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "a read in place" : "a read through the buffer");
    InputFile file("/proc/self/mem");
    try {
      if (large) {
        std::string room(1 << 14, '\0');
        file.sgetn(room.data(), static_cast<std::streamsize>(room.size()));
      } else {
        file.sbumpc();
      }
      ADD_FAILURE() << "the read did not fail";
    } catch (const FileError& error) {
      EXPECT_EQ(error.errorNumber(), EIO);
      EXPECT_EQ(error.path(), "/proc/self/mem");
    }
  }
}

// Runs smaller than a write are kept back and runs as large go out from the
// caller's buffer: in any mixture, the file holds every byte in the order
// written, also when written runs are sent to disk early.
TEST(StagedFile, WritesEveryRunInOrderWhateverItsSize) {
  const std::vector<std::vector<std::size_t>> cases{
      {10, 1 << 16, 7},                    // a small run before a large one
      {1 << 16, 10, 1 << 17, 1},           // large, small, large
      {4000, 4000, 70'000, 3},             // small runs that fill a write, then a large one
      {1 << 16, 1 << 16, 1 << 16},         // runs of exactly one write
      {300'000, 5, 900'000, 17, 1 << 20},  // over 2 MiB, sent to disk as it goes
  };
  for (const auto& sizes : cases) {
    for (const bool early : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(sizes) + (early ? " sent early" : ""));
      std::size_t total = 0;
      for (const std::size_t size : sizes) total += size;
      const std::string bytes = Pattern(total);
      WorkDir dir;
      StagedFile file("target.bin");
      if (early) file.SendToDiskWhileWritten();
      std::size_t at = 0;
      for (const std::size_t size : sizes) {
        file.Write(std::string_view(bytes).substr(at, size));
        at += size;
      }
      file.Commit();
      const std::string written = dir.Read("target.bin");
      EXPECT_EQ(written.size(), bytes.size());
      EXPECT_TRUE(written == bytes) << "the file's bytes differ from those written";
    }
  }
}

}  // namespace
}  // namespace pokopen
