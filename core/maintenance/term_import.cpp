#include "core/maintenance/term_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/backup.h"
#include "core/files/catalogue.h"
#include "core/files/file_stream.h"
#include "core/files/pending_work.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/cp932.h"
#include "core/text/csv_reader.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"
#include "core/text/utf8.h"
#include "core/text/utf8_field_encoder.h"

namespace pokopen {
namespace {

// Moves a file of the term file's name (one no title lists) aside to a fresh
// name beside it, never over another file, and gives that name. It stays
// there until the new term file is in place, so the next start can put it
// back after a crash that left the title unregistered. The move is recorded
// in the journal first and is a rename, which every file system can do.
std::optional<std::string> SetAside(const std::string& termPath, IntentJournal& journal) {
  struct stat status {};
  if (::lstat(termPath.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError(termPath, FileAction::Write, errno);
  }
  const std::string backup = MakeUniqueSibling(termPath, kSetAsideEnding, [&](const std::string& name) {
    journal.SettingAsideAt(name, {status.st_dev, status.st_ino});
    const int reason = RenameUnlessTaken(termPath, name);
    if (reason == 0) return true;
    if (reason == EEXIST) return false;
    throw FileError(termPath, FileAction::Write, reason);
  });
  SyncFolderOf(termPath);
  return backup;
}

// Registers the title and then puts its sealed term file in place. Until the
// catalogue holds the title, a file the new one replaces is only set aside,
// and a failure puts it back; once the title is there, a term file that
// cannot be renamed into place stays staged for the next start to finish.
// Gives what to add to the message that the title was registered.
std::string RegisterAndInstall(StagedFile& termFile, const std::string& termPath, const TitleRecord& record,
                               IntentJournal& journal) {
  const std::optional<std::string> backup = SetAside(termPath, journal);
  try {
    AppendTitle(record);
  } catch (...) {
    if (backup && RenameUnlessTaken(*backup, termPath) == 0) SyncFolderOf(termPath);
    throw;
  }
  return RunAfterRegistration([&] {
    CommitOrKeepForNextStart(termFile, &StagedFile::Commit);
    if (backup) ::unlink(backup->c_str());
  });
}

// The records of a term file or a converted list, each field decoded and
// without its filling blanks.
std::vector<std::pair<std::string, std::string>> RecordTexts(std::string_view records) {
  cp932::Decoder decode;
  std::vector<std::pair<std::string, std::string>> texts;
  for (; records.size() >= kTermRecordSize; records.remove_prefix(kTermRecordSize)) {
    texts.emplace_back(
        decode(WithoutTrailingBlanks(records.substr(0, kTermWidth))),
        decode(WithoutTrailingBlanks(records.substr(kTermWidth + kReservedWidth, kTermWidth))));
  }
  return texts;
}

bool HoldsOnlyAscii(std::string_view bytes) {
  return std::ranges::all_of(bytes, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

}  // namespace

ImportPreview PreviewImport(const std::string& path, HeadingLine heading) {
  if (path.empty()) throw Refusal(std::string(kNoFileMessage));
  InputFile source(path);
  ImportPreview preview;
  preview.termFile = IsFixedFormat(source);
  source.Rewind();
  std::string records;
  if (preview.termFile) {
    records.resize(kPreviewRecords * kTermRecordSize);
    records.resize(
        static_cast<std::size_t>(source.sgetn(records.data(), static_cast<std::streamsize>(records.size()))));
  } else {
    const ListForm form = LookAtList(source);
    ListPreview list = PreviewList(source, form, heading, kPreviewRecords);
    preview.separator = form.separator;
    preview.readAsUtf8 = list.readAsUtf8;
    preview.marked = form.found.encoding == SourceEncoding::Utf8;
    records = std::move(list.records);
  }
  preview.onlyAscii = HoldsOnlyAscii(records);
  preview.records = RecordTexts(records);
  return preview;
}

std::string PreviewFormNote(const ImportPreview& preview) {
  if (preview.termFile) return "用語ファイル (1 件 112 バイト) / 文字コード: Shift_JIS";
  std::string note = preview.separator == '\t' ? "区切り: タブ" : "区切り: カンマ";
  note += " / 文字コード: ";
  if (preview.marked) return note + "UTF-8 (BOM 付き)";
  if (!preview.readAsUtf8) return note + "Shift_JIS";
  if (preview.onlyAscii) return note + "英数字のみ (UTF-8 と Shift_JIS で同じ)";
  return note + "UTF-8";
}

std::string EmptySidesNote(const Conversion& conversion) {
  return "用語名か内容が空の組が" + BlankLedNumber(conversion.emptySides) + " 個あります (最初は" +
         BlankLedNumber(conversion.firstEmptyLine) + " 行目)";
}

void ImportTermFile(Context& context, std::string_view title, const std::string& path, Progress& progress,
                    HeadingLine heading) {
  RequireNoPendingWork(context);
  if (IsBlank(title)) throw Refusal(std::string(kNoTitleMessage));
  if (!IsEndMarker(FindTitle(title))) return;
  if (path.empty()) throw Refusal(std::string(kNoFileMessage));

  const TitleRecord record = MakeTitleRecord(title);
  RequireNumberFree(record);
  const std::string termFileName = TermFileNameOf(record).value();
  const std::string termPath = WorkingPath(termFileName);

  InputFile source(path);
  const bool fixed = IsFixedFormat(source);
  source.Rewind();
  // Every file the import stages or sets aside is recorded here first.
  IntentJournal journal;
  Conversion conversion;
  // A stop is taken until the source is read through: until then nothing
  // the import made is in place, so everything can be taken back.
  ProgressReport report(progress, source.Size(), kBytesPerReport, std::string(kImportCancelledMessage));
  std::optional<StagedFile> copy;
  std::optional<RecordOutput> converted;
  if (fixed) {
    copy.emplace(termPath, Durability::Flushed, &journal, Replacing::DataFile);
    copy->CopyFrom(source, &report);
  } else {
    // Converted into staged files first, which いいえ drops: nothing is in
    // place before the answer.
    const ListForm form = LookAtList(source);
    converted.emplace(journal, termPath);
    const Converted list = ConvertList(source, form, *converted, report, heading);
    if (list.oddRow) {
      // However long the user takes to answer, the progress neither shows
      // over the question nor counts the time.
      const auto wait = report.WaitForUser();
      if (!context.screen.Ask(PairsAcrossLinesQuestion(*list.oddRow), kQuestionTitle, Answer::kYes)) return;
    }
    conversion = list.conversion;
  }
  // Written to meanwhile, the source may have given bytes its check never saw.
  if (!source.Unchanged()) {
    throw Refusal("ファイル " + path + " は読み込んでいる間に書き換えられたため、登録しませんでした。\n" +
                  "保存が終わってから、もう一度「登録」して下さい");
  }
  report.Finished();  // the last point to stop at: work.tmp is replaced next
  StagedFile& termFile = fixed ? *copy : converted->Term();
  if (converted) converted->Scratch().Commit();
  termFile.Seal();
  // A term file no title lists is replaced: backed up first, as every change
  // that replaces data, with the catalogue, so that undo takes the title back too.
  if (TermFileExists(termFileName)) {
    // A catalogue that may not be written is refused as such, before any backup.
    RequireReplaceable(WorkingPath(CatalogueFileName));
    BackUpBefore(context, {BackupKind::kOperation,
                           "用語登録",
                           {BackupTitle(record)},
                           {std::string(CatalogueFileName), termFileName}});
  }
  const std::string note = RegisterAndInstall(termFile, termPath, record, journal);

  std::string registered = TitleRegisteredMessage(title);
  if (conversion.cutFields > 0) registered += "\n" + CutFieldsNote(conversion);
  if (conversion.lastTermAlone) registered += "\n" + std::string(kLastTermAloneNote);
  if (conversion.emptySides > 0) registered += "\n" + EmptySidesNote(conversion);
  context.screen.ShowMessage(registered + note, kMessageTitle);
  SwitchTermFile(context.state, termFileName);
  context.state.RestartRequired = restart_required::kRequired;
  context.state.TestState = test_state::kMustStart;
  context.screen.ShowMessage(kRestartMessage, kMessageTitle);
  context.screen.DataChanged(TitlesAdded());
}

}  // namespace pokopen
