#pragma once

#include <cstdint>
#include <string>

namespace pokopen {

struct Context;
struct TermRecord;

inline constexpr std::string_view kRightPicture = "FACE02.ICO";
inline constexpr std::string_view kWrongPicture = "MISC20.ICO";

// The answer side of a record (the content when the term is asked) and the question side.
const std::string& AnswerSide(const TermRecord& record, std::int16_t askMode);
const std::string& QuestionSide(const TermRecord& record, std::int16_t askMode);

void StartTest(Context& context);
void ShowQuestion(Context& context);
void CheckAnswer(Context& context);
void NextQuestion(Context& context);

void SetChoiceText(Context& context, std::int32_t record, int button);
void ClearChoiceText(Context& context, int button);
void MarkRightChoice(Context& context, int button);
void UnmarkRightChoice(Context& context, int button);

// A click on choice button n.
void ChoiceClicked(Context& context, int n);
// The question-side options: ask_mode::kTerm or ask_mode::kContent.
void AskModeChosen(Context& context, std::int16_t askMode);

}  // namespace pokopen
