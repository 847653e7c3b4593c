#include "core/maintenance/title_creation.h"

#include <filesystem>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/files/file_stream.h"
#include "core/files/pending_work.h"
#include "core/files/record_file.h"
#include "core/main_controls.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/cp932.h"
#include "core/text/text_checks.h"

namespace pokopen {

std::string TitleRegisteredMessage(std::string_view title) {
  return "タイトル名 [" + std::string(title) + "] を登録しました";
}

std::string RunAfterRegistration(const std::function<void()>& steps) {
  try {
    steps();
    return "";
  } catch (const UserError& error) {
    return "\nただし用語ファイルを置けなかったため、次に起動したときに置きます。\n" +
           std::string(error.what());
  }
}

void CreateTitle(Context& context, std::string_view typed, std::string_view titleBox) {
  RequireNoPendingWork(context);
  if (IsBlank(typed)) throw Refusal(std::string(kNoTitleMessage));
  const TitleRecord record = MakeTitleRecord(typed);
  RequireNumberFree(record);
  // The empty term file is staged under a name of its own first, so a title
  // is registered only when its term file can be made, and a crash at any
  // point leaves nothing the next start cannot finish or take away: before
  // the title is written the staged file is a leftover, after it the staged
  // file becomes the term file unless one of that name is already there.
  const std::string termPath = WorkingPath(TermFileNameOf(record).value());
  IntentJournal journal;
  StagedFile termFile(termPath, Durability::Flushed, &journal);
  termFile.Seal();
  // A file already there is adopted as it is, but only one that opens; a
  // link that leads nowhere is refused here, before the title is written.
  std::error_code ignored;
  if (std::filesystem::exists(std::filesystem::symlink_status(termPath, ignored))) {
    record_file::EnsureExists(termPath);
  }
  AppendTitle(record);
  const std::string note = RunAfterRegistration([&] {
    CommitOrKeepForNextStart(termFile, &StagedFile::CommitUnlessTargetExists);
    SwitchTermFile(context.state, CreateTermFile(record));
  });

  // The entry is the title in the characters the catalogue holds ("〜" is
  // read back as "～"), so picking it finds the title. A title too long for
  // its field is listed and named as it was cut to fit, and the user is told.
  const std::string asTyped = cp932::Decode(cp932::Encode(typed));
  const bool cut = WithoutTrailingBlanks(asTyped) != WithoutTrailingBlanks(record.title);
  const std::string entry = cut ? std::string(WithoutTrailingBlanks(record.title)) : asTyped;
  std::string registered = TitleRegisteredMessage(cut ? std::string_view(entry) : typed);
  if (cut) registered += "\n" + std::string(kTitleCutNote);
  context.screen.ShowMessage(registered + note, kMessageTitle);
  context.screen.AppendListEntry(controls::LstTitol, entry);
  if (titleBox.empty()) context.screen.SetCaption(controls::LstTitol, entry);
  context.screen.DataChanged(TitlesAdded());
}

}  // namespace pokopen
