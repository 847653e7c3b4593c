/*
 * Checks the record file functions against real files in a temporary working directory, and the
 * Japanese messages of FileError apart from any file. The tests put bytes, folders, devices or
 * links at a name, call a read, write or count there, then compare the bytes left on disk or the
 * error's text and number. Records are numbered from 1, so record n starts at byte (n - 1) times
 * the record size. Accesses create a missing file, while a link is followed for reading only. Two
 * helpers serve the failing writes: one turns an error into its message, the other lowers the
 * process's file-size limit for a scope.
 */
#include "core/files/record_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/errors.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen::record_file {
namespace {

// Records of four bytes keep whole files readable as literals: in "1111222233" record 2 is bytes 4
// to 7, and record 3 has only two bytes.
constexpr std::size_t kSize = 4;

class RecordFile : public testing::Test {
 protected:
  WorkDir outside;  // a folder elsewhere; made first, so dir is the working directory
  WorkDir dir;
};

TEST(FileErrorMessage, NamesTheFileAndTheReasonInJapanese) {
  struct Case {
    int errorNumber;
    std::string reason;
  };
  // The last two codes are the program's own and travel in the same field as the system's numbers.
  // E2BIG stands for the errors without a text of their own, which show name and number instead.
  for (const Case& c : {
           Case{ENOSPC, "ディスクの空きがありません"},
           Case{EACCES, "アクセスが許可されていません"},
           Case{EPERM, "アクセスが許可されていません"},
           Case{EISDIR, "フォルダーです"},
           Case{EROFS, "読み取り専用です"},
           Case{EIO, "ディスクの読み書きに失敗しました"},
           Case{ENOTDIR, "途中の名前がフォルダーではありません"},
           Case{ELOOP, "シンボリックリンクが多すぎるか、輪になっています"},
           Case{EINVAL, "このファイルにはこの操作ができません"},
           Case{EXDEV, "別のディスクやファイルシステムをまたいではできません"},
           Case{ESTALE, "ネットワーク上のファイルが、ほかで消されたか置き換えられました"},
           Case{EHOSTDOWN, "ネットワークの接続がありません"},
           Case{E2BIG, "システムのエラーです (E2BIG、番号 7)"},
           Case{kWriteCutShort, "途中までしか書き込めませんでした"},
           Case{kSymbolicLink, "シンボリックリンクです。リンクの先へは書き込みません"},
       }) {
    const FileError error("./tatol.txt", FileAction::Write, c.errorNumber);
    EXPECT_EQ(std::string(error.what()), "ファイル ./tatol.txt に書き込めません。\n" + c.reason + "。");
    EXPECT_EQ(error.path(), "./tatol.txt");
    EXPECT_EQ(error.errorNumber(), c.errorNumber);
  }
  EXPECT_EQ(std::string(FileError("./a.txt", FileAction::Read, EISDIR).what()),
            "ファイル ./a.txt を読み込めません。\nフォルダーです。");
}

// Every error number the system has reads in Japanese: no letter of the C
// library's English text, only the error's name where it has no text of its own.
TEST(FileErrorMessage, EveryErrorNumberReadsInJapanese) {
  for (int errorNumber = 1; errorNumber <= 133; ++errorNumber) {
    std::string reason = ReasonFor(errorNumber);
    // A number without a name gives null here; nothing is then cut out, and the whole reason must
    // be free of letters.
    if (const char* name = ::strerrorname_np(errorNumber)) {
      // Only the first occurrence goes, so "(E2BIG、番号 7)" becomes "(、番号 7)"; a name given twice
      // would fail the test.
      if (const std::size_t at = reason.find(name); at != std::string::npos)
        reason.erase(at, std::strlen(name));
    }
    // Comparing single bytes is enough: in UTF-8 each byte of a Japanese character is 0x80 or
    // higher, so none can pass for an ASCII letter.
    const bool hasLetter = std::any_of(reason.begin(), reason.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    EXPECT_FALSE(hasLetter) << errorNumber << ": " << ReasonFor(errorNumber);
    // Something besides blanks, brackets and digits must remain, so an empty reason or a bare
    // "(5)" does not count as Japanese text.
    EXPECT_NE(reason.find_first_not_of(" ()0123456789"), std::string::npos) << errorNumber;
  }
}

TEST_F(RecordFile, MissingFileIsCreatedEmptyByEveryAccess) {
  EXPECT_EQ(Length("./a.txt"), 0u);
  EXPECT_TRUE(dir.Exists("a.txt"));
  EXPECT_EQ(std::filesystem::status(dir.path() / "a.txt").permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::owner_write);

  const RecordRead read = ReadRecord("./b.txt", kSize, 1);
  EXPECT_TRUE(read.pastEnd);
  EXPECT_EQ(read.bytes, "");
  EXPECT_TRUE(dir.Exists("b.txt"));

  EnsureExists("./c.txt");
  EXPECT_EQ(dir.Read("c.txt"), "");
  EXPECT_EQ(RecordCount("./d.txt", kSize), 0);
}

TEST_F(RecordFile, EnsureExistsLeavesAnExistingFileUntouched) {
  dir.Write("a.txt", "abcdefg");
  EnsureExists("./a.txt");
  EXPECT_EQ(dir.Read("a.txt"), "abcdefg");
}

TEST_F(RecordFile, RecordCountRoundsHalvesToEven) {
  struct Case {
    std::size_t length;
    std::int64_t count;
  };
  // With four-byte records 2 bytes are 0.5 and give 0, 6 are 1.5 and give 2, 10 are 2.5 and give
  // 2, 14 are 3.5 and give 4. The count can therefore leave out a partial last record or include
  // it.
  for (const Case& c :
       {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{6, 2}, Case{10, 2}, Case{11, 3}, Case{14, 4}}) {
    dir.Write("a.txt", std::string(c.length, 'x'));
    EXPECT_EQ(RecordCount("./a.txt", kSize), c.count) << c.length << " bytes";
  }
  dir.Write("a.txt", std::string(1000, 'x'));
  // 1000 / 112 is about 8.93, so the partial ninth record is counted.
  EXPECT_EQ(RecordCount("./a.txt", 112), 9);
}

TEST_F(RecordFile, ReadsWholeRecordsAndTellsWhenTheFileEnded) {
  dir.Write("a.txt", "1111222233");
  EXPECT_EQ(ReadRecord("./a.txt", kSize, 1).bytes, "1111");
  const RecordRead last = ReadRecord("./a.txt", kSize, 2);
  EXPECT_EQ(last.bytes, "2222");
  EXPECT_FALSE(last.pastEnd);
  const RecordRead partial = ReadRecord("./a.txt", kSize, 3);
  EXPECT_EQ(partial.bytes, "33");
  EXPECT_TRUE(partial.pastEnd);
  EXPECT_TRUE(ReadRecord("./a.txt", kSize, 4).pastEnd);
  // Record 0 lies before the first record, yet it is answered like one past the end and not with
  // an error.
  EXPECT_TRUE(ReadRecord("./a.txt", kSize, 0).pastEnd);
}

// One open for all the reads of a reader, made at its first read: a file
// renamed over the name afterwards is seen by the next reader only.
TEST_F(RecordFile, AReaderReadsEveryRecordFromTheFileItOpenedAtItsFirstRead) {
  dir.Write("a.txt", "1111222233");
  RecordReader reader("./a.txt", kSize);
  // Constructed but never read from, which shows that the constructor alone does not create a
  // missing file.
  RecordReader unused("./b.txt", kSize);
  EXPECT_FALSE(dir.Exists("b.txt"));
  EXPECT_EQ(reader.Read(1).bytes, "1111");

  dir.Write("saved.txt", "xxxx");
  // The rename gives the name to another file; the old one lives on as long as the reader holds it
  // open, so records 2 and 3 still come from the old bytes.
  std::filesystem::rename(dir.path() / "saved.txt", dir.path() / "a.txt");
  const RecordRead last = reader.Read(2);
  EXPECT_EQ(last.bytes, "2222");
  EXPECT_FALSE(last.pastEnd);
  const RecordRead partial = reader.Read(3);
  EXPECT_EQ(partial.bytes, "33");
  EXPECT_TRUE(partial.pastEnd);
  EXPECT_TRUE(reader.Read(4).pastEnd);
  EXPECT_TRUE(reader.Read(0).pastEnd);
  EXPECT_EQ(RecordReader("./a.txt", kSize).Read(1).bytes, "xxxx");
}

TEST_F(RecordFile, WritesReplaceOrExtendAtTheRecordPosition) {
  WriteRecord("./a.txt", kSize, 1, "aaaa");
  WriteRecord("./a.txt", kSize, 2, "bbbb");
  // Rewriting record 1 after record 2 exists shows that a write neither cuts the file off nor
  // appends to it.
  WriteRecord("./a.txt", kSize, 1, "cccc");
  EXPECT_EQ(dir.Read("a.txt"), "ccccbbbb");
}

TEST_F(RecordFile, WriteIntoAFileOfPartialLengthGoesToTheRecordPosition) {
  dir.Write("a.txt", "xxxxyy");
  WriteRecord("./a.txt", kSize, 3, "zzzz");
  // Record 3 starts at byte 8 of a file of 6, and the gap of two reads as NULs. The length 12 is
  // needed because a string made from the literal alone would end at the first NUL.
  EXPECT_EQ(dir.Read("a.txt"), std::string("xxxxyy\0\0zzzz", 12));
}

TEST_F(RecordFile, FolderWhereTheFileShouldBeIsAFileError) {
  std::filesystem::create_directory(dir.path() / "a.txt");
  try {
    ReadRecord("./a.txt", kSize, 1);
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), "./a.txt");
    EXPECT_EQ(error.errorNumber(), EISDIR);
    EXPECT_EQ(std::string(error.what()), "ファイル ./a.txt を開けません。\nフォルダーです。");
  }
  EXPECT_THROW(WriteRecord("./a.txt", kSize, 1, "aaaa"), FileError);
  EXPECT_THROW(Length("./a.txt"), FileError);
}

// The message of a write that went wrong, or "" when it went through.
std::string WriteMessage(const std::string& path) {
  try {
    WriteRecord(path, kSize, 1, "aaaa");
    return "";
  } catch (const FileError& error) {
    return error.what();
  }
}

TEST_F(RecordFile, FullDiskIsAFileErrorNamingTheFile) {
  // Writing to /dev/full fails with ENOSPC, which stands in for a full disk. Where the node cannot
  // be made, the test is skipped, not failed.
  if (!faults::MakeDeviceNode(dir.path() / "a.txt", "/dev/full")) GTEST_SKIP() << "no device nodes";
  EXPECT_EQ(WriteMessage("./a.txt"),
            "ファイル ./a.txt に書き込めません。\nディスクの空きがありません。\n何も書き込まれていません。");
}

// A device that takes every byte keeps none: the record is said to be in no file.
TEST_F(RecordFile, ADeviceThatSwallowsTheRecordSaysItIsInNoFile) {
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(device);
    std::filesystem::remove(dir.path() / "a.txt");
    if (!faults::MakeDeviceNode(dir.path() / "a.txt", device)) GTEST_SKIP() << "no device nodes";
    EXPECT_EQ(
        WriteMessage("./a.txt"),
        "ファイル ./a.txt に書き込めません。\n通常のファイルではありません (名前付きパイプやデバイスなど)。\n"
        "レコードは装置に渡されただけで、ファイルには入っていません。");
  }
}

// A write never goes through a symbolic link, wherever it leads, and nothing
// is created at the far end of a link; reading follows a link to a file.
TEST_F(RecordFile, WritesGoThroughNoLinkAndNothingIsCreatedThroughOne) {
  outside.Write("theirs.txt", "mine");
  const std::string link = "./a.txt";
  const std::string refused =
      "ファイル ./a.txt に書き込めません。\nシンボリックリンクです。リンクの先へは書き込みません。\n"
      "何も書き込まれていません。";
  struct Case {
    const char* name;
    std::filesystem::path target;
    std::string message;
  };
  for (const Case& c : {
           Case{"a file outside", outside.path() / "theirs.txt", refused},
           Case{"/dev/zero", "/dev/zero", refused},
           Case{"/dev/null", "/dev/null", refused},
           Case{"nothing", outside.path() / "made.txt",
                "ファイル ./a.txt に書き込めません。\n"
                "行き先のないシンボリックリンクです。リンクの先にファイルは作りません。\n何も書き込まれていま"
                "せん。"},
       }) {
    SCOPED_TRACE(c.name);
    // Removes the link itself and not its target, so the same name is free for the next case.
    std::filesystem::remove(dir.path() / "a.txt");
    std::filesystem::create_symlink(c.target, dir.path() / "a.txt");
    EXPECT_EQ(WriteMessage(link), c.message);
  }
  EXPECT_EQ(outside.Read("theirs.txt"), "mine");

  // A link that leads nowhere: no access creates the file it names.
  EXPECT_THROW(Length(link), FileError);
  EXPECT_THROW(EnsureExists(link), FileError);
  EXPECT_THROW(ReadRecord(link, kSize, 1), FileError);
  EXPECT_FALSE(outside.Exists("made.txt"));
  // The lines above already require the throw; this call looks at the text, which has no sentence
  // about nothing being written because no write was asked for.
  try {
    Length(link);
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "ファイル ./a.txt を開けません。\n"
              "行き先のないシンボリックリンクです。リンクの先にファイルは作りません。");
  }

  std::filesystem::remove(dir.path() / "a.txt");
  std::filesystem::create_symlink(outside.path() / "theirs.txt", dir.path() / "a.txt");
  EXPECT_EQ(ReadRecord(link, kSize, 1).bytes, "mine");
  EXPECT_EQ(Length(link), 4u);
}

// A file-size limit makes the system cut a write short, as a nearly full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so the signal's former action is not in force while
    // the low limit still holds.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // A copy would restore the limit and the handler a second time, possibly while the first object
  // is still meant to hold them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// The write goes on after the short one, so the system names its reason.
TEST_F(RecordFile, ShortWriteLeavesNoPartialRecordAndSaysWhy) {
  dir.Write("a.txt", "aaaa");
  {
    // Record 2 needs bytes 4 to 7, but only two of them fit below the limit of 6. The next attempt
    // gets EFBIG, and the two bytes must be gone again afterwards. The limit holds for the whole
    // process, so the block ends before the file is checked.
    const FileSizeLimit limit(6);
    try {
      WriteRecord("./a.txt", kSize, 2, "bbbb");
      FAIL() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.errorNumber(), EFBIG);
      EXPECT_EQ(std::string(error.what()),
                "ファイル ./a.txt に書き込めません。\nファイルが大きすぎます。\n何も書き込まれていません。");
    }
  }
  EXPECT_EQ(dir.Read("a.txt"), "aaaa");
}

}  // namespace
}  // namespace pokopen::record_file
