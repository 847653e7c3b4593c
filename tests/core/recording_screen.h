#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/main_controls.h"
#include "core/maintenance/record_maintenance.h"
#include "core/screen.h"

namespace pokopen {

// A screen that keeps a log of what the core showed on it; a test reads it
// back, and hands what the user types to the operations as their arguments.
// It refuses a control that no window has, so a misspelt name fails the
// test that reaches it.
class RecordingScreen final : public Screen {
 public:
  struct Shown {
    std::string text;
    std::string title;
    bool operator==(const Shown&) const = default;
  };

  void SetCaption(std::string_view control, std::string_view text) override {
    Known(control);
    captions[std::string(control)] = std::string(text);
  }
  // The last caption shown on the control; empty when none was.
  std::string Caption(std::string_view control) const {
    Known(control);
    auto found = captions.find(std::string(control));
    return found == captions.end() ? std::string() : found->second;
  }
  void AppendListEntry(std::string_view control, std::string_view text) override {
    Known(control);
    lists[std::string(control)].emplace_back(text);
  }
  void AppendListEntries(std::string_view control, std::span<const std::string> entries) override {
    Known(control);
    std::vector<std::string>& list = lists[std::string(control)];
    list.insert(list.end(), entries.begin(), entries.end());
    ++listFills;
  }
  void ClearList(std::string_view control) override {
    Known(control);
    lists[std::string(control)].clear();
  }
  void SetTextColour(std::string_view control, Rgb colour) override {
    Known(control);
    colours[std::string(control)] = colour;
  }
  void SetMark(std::string_view control, std::string_view mark) override {
    Known(control);
    marks[std::string(control)] = std::string(mark);
  }
  void SetSelected(std::string_view control, bool selected) override {
    Known(control);
    this->selected[std::string(control)] = selected;
  }
  void ShowPicture(std::string_view control, std::string_view file) override {
    Known(control);
    pictures[std::string(control)] = std::string(file);
  }
  void ShowMessage(std::string_view text, std::string_view title) override {
    messages.push_back({std::string(text), std::string(title)});
  }
  // Records the question and gives the next of the answers queued in
  // `answers`; a question nobody prepared an answer for is a test's fault.
  bool Ask(std::string_view question, std::string_view title, Answer byDefault) override {
    questions.push_back({std::string(question), std::string(title)});
    defaultAnswers.push_back(byDefault);
    if (answers.empty()) throw std::logic_error("unexpected question: " + std::string(question));
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void Beep() override { ++beeps; }
  void DataChanged(const DataChange& change) override {
    changes.push_back(change);
    if (onChange) onChange(change);
  }

  std::map<std::string, std::string> captions;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, Rgb> colours;
  std::map<std::string, std::string> marks;
  std::map<std::string, bool> selected;
  std::map<std::string, std::string> pictures;
  std::vector<Shown> messages;
  std::vector<Shown> questions;
  std::vector<bool> answers;
  std::vector<Answer> defaultAnswers;  // of each question, in order
  int beeps = 0;
  int listFills = 0;  // calls of AppendListEntries
  std::vector<DataChange> changes;
  // What the windows that show data do when told, as they subscribe in the program.
  std::function<void(const DataChange&)> onChange;

 private:
  // The names of the windows the core reaches: the main window's and the
  // record maintenance window's (core/main_controls.h, core/record_maintenance.h).
  static void Known(std::string_view control) {
    static const std::set<std::string, std::less<>> known = [] {
      std::set<std::string, std::less<>> names(controls::kNamed.begin(), controls::kNamed.end());
      for (int n = 1; n <= controls::kChoiceButtons; ++n) names.insert(controls::ChoiceButton(n));
      names.insert(maintenance_controls::kNamed.begin(), maintenance_controls::kNamed.end());
      return names;
    }();
    if (!known.contains(control))
      throw std::logic_error("no window has a control named " + std::string(control));
  }
};

}  // namespace pokopen
