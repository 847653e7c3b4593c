#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/quiz/state_codes.h"

namespace pokopen {

struct Context;
enum class QuestionOrder;

inline constexpr std::string_view kRightPicture = "FACE02.ICO";
inline constexpr std::string_view kWrongPicture = "MISC20.ICO";
inline constexpr std::string_view kAnswerHeading = "答え";

// "登録レコードが 12件のため、問題数も 12件になります": a count (named by what)
// lowered to the records of the term file in use.
std::string LoweredToRecordsMessage(std::int64_t records, std::string_view what);

// The answer line of the main window by HintMode: the answer side of the
// question on show under the heading, or both empty.
void ShowAnswerLine(Context& context);

// A test on the title the main window's title box holds.
void StartTest(Context& context, std::string_view title);
// "間違えた問題でテスト": a test of the last test's misses in a new random
// order, on that test's title (the title box shows it), with their
// earlier wrong picks among the choices. Refuses when nothing was missed.
void StartRetest(Context& context);
void ShowQuestion(Context& context);
void CheckAnswer(Context& context);
void NextQuestion(Context& context);

void ClearChoiceText(Context& context, int button);
void MarkRightChoice(Context& context, int button);
void UnmarkRightChoice(Context& context, int button);

// A click on choice button n.
void ChoiceClicked(Context& context, int n);
// The question-side options: ask_mode::kTerm or ask_mode::kContent.
void AskModeChosen(Context& context, ask_mode::Code askMode);
// 出題順: how the next テスト開始 draws its questions; kept until the program
// ends (nothing without a history).
void QuestionOrderChosen(Context& context, QuestionOrder order);

}  // namespace pokopen
