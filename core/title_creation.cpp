#include "core/title_creation.h"

#include <filesystem>

#include "core/catalogue.h"
#include "core/context.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/main_controls.h"
#include "core/record_file.h"
#include "core/shared_state.h"
#include "core/text_checks.h"
#include "ui/toolkit.h"

namespace pokopen {

std::string TitleRegisteredMessage(std::string_view title) {
  return "タイトル名 [" + std::string(title) + "] を登録しました";
}

void CreateTitle(Context& context, std::string_view typed) {
  if (IsBlank(typed)) throw Refusal(std::string(kNoTitleMessage));
  const TitleRecord record = MakeTitleRecord(typed);
  // The term file is made first, so that a title is registered only when
  // its term file can be made; a failure then leaves the catalogue as it was.
  // A term file made here for a title the catalogue then refused goes again.
  const std::string termPath = WorkingPath(TermFileNameOf(record).value());
  std::error_code ignored;
  const bool termFileWasThere = std::filesystem::exists(std::filesystem::symlink_status(termPath, ignored));
  record_file::EnsureExists(termPath);
  try {
    AppendTitle(record);
  } catch (...) {
    if (!termFileWasThere) std::filesystem::remove(termPath, ignored);
    throw;
  }
  CreateTermFile(context.state, record);
  context.screen.ShowMessage(TitleRegisteredMessage(typed), kMessageTitle);

  // The whole typed title, uncut, but in the characters the catalogue holds
  // ("〜" is read back as "～"), so picking the entry finds the title.
  const std::string entry = cp932::Decode(cp932::Encode(typed));
  context.screen.AppendListEntry(controls::LstTitol, entry);
  if (context.screen.Caption(controls::LstTitol).empty()) {
    context.screen.SetCaption(controls::LstTitol, entry);
  }
}

}  // namespace pokopen
