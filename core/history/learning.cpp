#include "core/history/learning.h"

#include <string>

#include "core/context.h"
#include "core/screen.h"

namespace pokopen {

void ShowHistoryNotice(Context& context) {
  if (context.learning == nullptr) return;
  const std::string notice = context.learning->history.TakeNotice();
  if (!notice.empty()) context.screen.ShowMessage(notice, kMessageTitle);
}

}  // namespace pokopen
