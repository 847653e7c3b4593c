#include "core/maintenance/title_management.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/backup.h"
#include "core/files/checksum.h"
#include "core/files/file_stream.h"
#include "core/files/intent_journal.h"
#include "core/files/interrupted_writes.h"
#include "core/files/pending_work.h"
#include "core/history/learning.h"
#include "core/main_controls.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/cp932.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"

namespace pokopen {

namespace {

const std::string kCataloguePath = WorkingPath(CatalogueFileName);

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return status;
  if (errno == ENOENT) return std::nullopt;
  throw FileError(path, FileAction::Open, errno);
}

FileIdentity IdentityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

// The catalogue's bytes, read to be rewritten whole: a link is never
// replaced, nor a pipe or a device read.
std::string CatalogueBytes() {
  const std::optional<struct stat> status = StatusOf(kCataloguePath);
  if (!status) throw Refusal("タイトル一覧 tatol.txt がありません");
  RequireReplaceable(kCataloguePath);
  InputFile catalogue(kCataloguePath);
  std::string bytes;
  char buffer[4096];
  for (std::streamsize got; (got = catalogue.sgetn(buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The whole records of catalogue bytes.
std::int32_t WholeRecords(const std::string& bytes) {
  return static_cast<std::int32_t>(bytes.size() / kTitleRecordSize);
}

TitleRecord RecordAt(const std::string& bytes, std::int32_t position) {
  return DecodeTitleRecord(std::string_view(bytes).substr(
      kTitleRecordSize * static_cast<std::size_t>(position - 1), kTitleRecordSize));
}

std::string Shown(std::string_view title) {
  return "タイトル [" + std::string(WithoutTrailingBlanks(title)) + "]";
}

// The position of the title's record; a refusal when the catalogue no longer
// holds it there (changed by hand since the list was read).
std::int32_t PositionOf(const std::string& bytes, const TitleRecord& title) {
  for (std::int32_t position = 1; position <= WholeRecords(bytes); ++position) {
    if (RecordAt(bytes, position) == title) return position;
  }
  throw Refusal(Shown(title.title) + " はタイトル一覧 tatol.txt にもうありません。一覧を読み直しました");
}

// The records of a term file that may never have been made; it is not made here.
std::int32_t CountIfPresent(const std::string& termFileName) {
  return TermFileExists(termFileName) ? CountTerms(termFileName) : 0;
}

void WriteCatalogue(const std::string& bytes) {
  IntentJournal journal(Staging::Replacements);
  StagedFile catalogue(kCataloguePath, Durability::Flushed, &journal, Replacing::DataFile);
  catalogue.Write(bytes);
  catalogue.Commit();
}

// Every later term file, and the deleted title's, are recorded with their
// identities in the journal; then the new catalogue is sealed beside the old,
// with its name, and recorded with its size and checksum. From here on the
// staged catalogue is the plan's: the mark that follows may reach the disk
// even when its write is told as failed, so nothing here removes it.
void JournalAndStageDeletion(IntentJournal& journal, const std::string& bytes, std::int32_t position) {
  journal.DeletingTitle(TitleNumber(position));
  const std::string dropped = WorkingPath(TermFileNameOfNumber(position));
  if (const std::optional<struct stat> status = StatusOf(dropped)) {
    const std::string aside =
        MakeUniqueSibling(dropped, kSetAsideEnding, [](const std::string& name) { return !StatusOf(name); });
    journal.DroppingTermFile(aside, IdentityOf(*status));
  }
  const std::int32_t count = WholeRecords(bytes);
  for (std::int32_t later = position + 1; later <= count; ++later) {
    const std::string from = WorkingPath(TermFileNameOfNumber(later));
    if (const std::optional<struct stat> status = StatusOf(from)) {
      journal.MovingTermFile(from, WorkingPath(TermFileNameOfNumber(later - 1)), IdentityOf(*status));
    }
  }
  std::string rewritten = bytes.substr(0, kTitleRecordSize * static_cast<std::size_t>(position - 1));
  for (std::int32_t later = position + 1; later <= count; ++later) {
    const std::size_t at = kTitleRecordSize * static_cast<std::size_t>(later - 1);
    rewritten += TitleNumber(later - 1) + bytes.substr(at + 2, kTitleRecordSize - 2);
  }
  rewritten += bytes.substr(kTitleRecordSize * static_cast<std::size_t>(count));  // a partial record stays
  StagedFile catalogue(kCataloguePath, Durability::Flushed, &journal, Replacing::DataFile);
  catalogue.Write(rewritten);
  catalogue.Seal();
  SyncFolderOf(catalogue.StagingPath());
  journal.SealedCatalogue(catalogue.StagingPath(), rewritten.size(), Crc32(rewritten));
  catalogue.Keep();
}

constexpr std::string_view kPendingNote =
    "それまで作業フォルダーには書き込まず、番号の変わるタイトルはテストにも使いません。";

// A deletion renumbers the titles after it: every number must be its position.
void RequireNumbersInOrder(const std::string& bytes) {
  for (std::int32_t position = 1; position <= WholeRecords(bytes); ++position) {
    const TitleRecord record = RecordAt(bytes, position);
    if (record.number != TitleNumber(position)) {
      throw Refusal("タイトル一覧 tatol.txt の" + BlankLedNumber(position) + " 番目の " +
                    Shown(record.title) + " の番号が「" + record.number +
                    "」で、順番と合わないため、削除できません。\n番号を 01 から順に直して下さい");
    }
  }
}

}  // namespace

std::vector<ListedTitle> ListTitlesWithCounts() {
  std::vector<ListedTitle> titles;
  for (int n = 1; n <= kTitleListLimit; ++n) {
    TitleRecord record = ReadTitle(n);
    if (IsEndMarker(record)) break;
    const std::optional<std::string> fileName = TermFileNameOf(record);
    const std::int32_t count = fileName ? CountIfPresent(*fileName) : 0;
    titles.push_back({std::move(record), count});
  }
  return titles;
}

void RenameTitle(Context& context, const TitleRecord& title, std::string_view typed) {
  RequireNoPendingWork(context);
  if (IsBlank(typed)) throw Refusal(std::string(kNoTitleMessage));
  const std::string renamed = TitleFieldText(typed);
  std::string bytes = CatalogueBytes();
  const std::int32_t position = PositionOf(bytes, title);
  if (renamed == title.title) throw Refusal("タイトル名が変わっていません。新しいタイトル名を入力して下さい");
  for (std::int32_t other = 1; other <= WholeRecords(bytes); ++other) {
    const TitleRecord record = RecordAt(bytes, other);
    if (other == position || IsEndMarker(record) || TitlePrefixDiffers(record.title, renamed) != 0) continue;
    throw Refusal(
        "タイトル名 [" + std::string(WithoutTrailingBlanks(renamed)) + "] は、番号 " + record.number +
        " の " + Shown(record.title) +
        " と最初の20文字が同じため、区別できません。名前は変更していません。\n別のタイトル名にして下さい");
  }
  bytes.replace(kTitleRecordSize * static_cast<std::size_t>(position - 1) + 2, kTitleWidth,
                cp932::Field(renamed, kTitleWidth));
  BackUpBefore(
      context,
      {BackupKind::kOperation, "タイトルの名前変更", {BackupTitle(title)}, {std::string(CatalogueFileName)}});
  WriteCatalogue(bytes);
  // The title's history goes with its name; a deleted title keeps its own.
  if (Learning* learning = context.learning) {
    learning->history.RenameTitle(title.title, renamed);
    if (learning->test && learning->test->title == WithoutTrailingBlanks(title.title)) {
      learning->test->title = std::string(WithoutTrailingBlanks(renamed));
    }
  }

  const std::optional<std::string> fileName = TermFileNameOf(title);
  if (fileName && context.state.TermFileName == *fileName) {
    context.screen.SetCaption(controls::LstTitol, renamed);
  }
  if (fileName && context.review.last && context.review.last->termFileName == *fileName) {
    context.review.last->title = renamed;
  }
  context.screen.DataChanged(TitlesChanged());
  const bool cut =
      WithoutTrailingBlanks(cp932::Decode(cp932::Encode(typed))) != WithoutTrailingBlanks(renamed);
  context.screen.ShowMessage(Shown(title.title) + " の名前を [" +
                                 std::string(WithoutTrailingBlanks(renamed)) + "] に変更しました" +
                                 (cut ? "\n" + std::string(kTitleCutNote) : std::string()),
                             kMessageTitle);
  ShowHistoryNotice(context);
}

bool DeleteTitle(Context& context, const TitleRecord& title) {
  RequireNoPendingWork(context);
  const std::string bytes = CatalogueBytes();
  const std::int32_t position = PositionOf(bytes, title);
  RequireNumbersInOrder(bytes);
  const std::string termFileName = TermFileNameOfNumber(position);
  const std::string question = Shown(title.title) + " (番号 " + title.number + "、レコード" +
                               BlankLedNumber(CountIfPresent(termFileName)) +
                               " 件) を削除しますか\n用語ファイル " + termFileName +
                               " も削除し、後ろのタイトルの番号を一つずつ詰めます";
  if (!context.screen.Ask(question, kQuestionTitle, Answer::kNo)) return false;
  // The catalogue, the deleted title's term file and every later one, which move down.
  BackupRequest backup{
      BackupKind::kOperation, "タイトルの削除", {BackupTitle(title)}, {std::string(CatalogueFileName)}};
  for (std::int32_t later = position; later <= WholeRecords(bytes); ++later) {
    if (!IsEndMarker(RecordAt(bytes, later))) backup.files.push_back(TermFileNameOfNumber(later));
  }
  BackUpBefore(context, backup);

  IntentJournal journal(Staging::Replacements);
  JournalAndStageDeletion(journal, bytes, position);
  try {
    journal.DeletionReady();
  } catch (const UserError& error) {
    throw UserError(Shown(title.title) + " を削除できたか確かめられませんでした。次に起動したときに、削除を" +
                    "仕上げるか取り消します。\n" + std::string(kPendingNote) + "\n" + error.what());
  }
  try {
    const SettledPlan settled = SettleTitleDeletion(ReadJournal());
    if (settled.outcome != SettledPlan::Outcome::kFinished) throw UserError(settled.note);
  } catch (const UserError& error) {
    // Marked ready, the deletion is finished by the next start, or taken
    // back when its files no longer allow it; until then the program writes
    // nothing and reads no term file the deletion renames.
    throw UserError(Shown(title.title) +
                    " の削除を途中までしか終えられませんでした。次に起動したときに仕上げます。\n" +
                    std::string(kPendingNote) + "\n" + error.what());
  }
  try {
    journal.Done();
  } catch (const UserError&) {
    // Every step is taken; the next start finds nothing left to do and removes it.
  }
  // The reads that follow the finished deletion must not read as its failure,
  // or the user would delete again.
  std::string note;
  try {
    const std::optional<std::string> inUse = FollowTitleDeletion(context, position);
    if (inUse && !inUse->empty()) note = "\n使うタイトルは " + Shown(*inUse) + " になりました";
  } catch (const UserError& error) {
    note = "\nただし、そのあとタイトル一覧を読み直せませんでした。\n" + std::string(error.what());
  }
  context.screen.DataChanged(TitlesChanged(position));
  context.screen.ShowMessage(Shown(title.title) + " を削除しました" + note, kMessageTitle);
  return true;
}

}  // namespace pokopen
