/*
 * Lets the user see the answer history's failures and clear one title's history; without a
 * learning state in the context, both do nothing.
 */
#include "core/history/learning.h"

#include <string>

#include "core/context.h"
#include "core/screen.h"
#include "core/text/text_checks.h"

namespace pokopen {

void ShowHistoryNotice(Context& context) {
  if (context.learning == nullptr) return;
  const std::string notice = context.learning->history.TakeNotice();
  if (!notice.empty()) context.screen.ShowMessage(notice, kMessageTitle);
}

bool ClearTitleHistory(Context& context, const std::string& title) {
  Learning* learning = context.learning;
  if (learning == nullptr) return false;
  const std::string key(WithoutTrailingBlanks(title));
  const std::string question =
      "タイトル [" + key + "] の成績の記録をすべて消しますか\n消した記録は元に戻せません";
  if (!context.screen.Ask(question, kQuestionTitle, Answer::kNo)) return false;
  learning->history.ClearTitle(key);
  // Matched against the title without its trailing blanks, the same key the history was cleared
  // under; true is returned even if the clearing failed, which the notice then tells.
  if (learning->test && learning->test->title == key) learning->test.reset();
  ShowHistoryNotice(context);
  return true;
}

}  // namespace pokopen
