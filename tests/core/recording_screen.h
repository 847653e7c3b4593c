#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/screen.h"

namespace pokopen {

// A screen that keeps a log of what the core showed on it; a test reads it
// back, and hands what the user types to the operations as their arguments.
class RecordingScreen final : public Screen {
 public:
  struct Shown {
    std::string text;
    std::string title;
    bool operator==(const Shown&) const = default;
  };

  void SetCaption(std::string_view control, std::string_view text) override {
    captions[std::string(control)] = std::string(text);
  }
  // The last caption shown on the control; empty when none was.
  std::string Caption(std::string_view control) const {
    auto found = captions.find(std::string(control));
    return found == captions.end() ? std::string() : found->second;
  }
  void AppendListEntry(std::string_view control, std::string_view text) override {
    lists[std::string(control)].emplace_back(text);
  }
  void AppendListEntries(std::string_view control, std::span<const std::string> entries) override {
    std::vector<std::string>& list = lists[std::string(control)];
    list.insert(list.end(), entries.begin(), entries.end());
    ++listFills;
  }
  void SetTextColour(std::string_view control, Rgb colour) override {
    colours[std::string(control)] = colour;
  }
  void SetMark(std::string_view control, std::string_view mark) override {
    marks[std::string(control)] = std::string(mark);
  }
  void SetSelected(std::string_view control, bool selected) override {
    this->selected[std::string(control)] = selected;
  }
  void ShowPicture(std::string_view control, std::string_view file) override {
    pictures[std::string(control)] = std::string(file);
  }
  void ShowMessage(std::string_view text, std::string_view title) override {
    messages.push_back({std::string(text), std::string(title)});
  }
  // Records the question and gives the next of the answers queued in
  // `answers`; a question nobody prepared an answer for is a test's fault.
  bool Ask(std::string_view question, std::string_view title) override {
    questions.push_back({std::string(question), std::string(title)});
    if (answers.empty()) throw std::logic_error("unexpected question: " + std::string(question));
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void Beep() override { ++beeps; }

  std::map<std::string, std::string> captions;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, Rgb> colours;
  std::map<std::string, std::string> marks;
  std::map<std::string, bool> selected;
  std::map<std::string, std::string> pictures;
  std::vector<Shown> messages;
  std::vector<Shown> questions;
  std::vector<bool> answers;
  int beeps = 0;
  int listFills = 0;  // calls of AppendListEntries
};

}  // namespace pokopen
