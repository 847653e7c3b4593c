#pragma once

#include <string>
#include <string_view>

#include "core/screen.h"

namespace pokopen::bench {

// A screen that takes every request and shows nothing, so a benchmark
// measures the core's own work.
class SilentScreen final : public Screen {
 public:
  void SetCaption(std::string_view, std::string_view) override {}
  void AppendListEntry(std::string_view, std::string_view) override {}
  void AppendListEntries(std::string_view, std::span<const std::string>) override {}
  void ClearList(std::string_view) override {}
  void SetTextColour(std::string_view, Rgb) override {}
  void SetMark(std::string_view, std::string_view) override {}
  void SetSelected(std::string_view, bool) override {}
  void ShowPicture(std::string_view, std::string_view) override {}
  void ShowMessage(std::string_view, std::string_view) override {}
  bool Ask(std::string_view, std::string_view, Answer) override { return true; }
  void Beep() override {}
  void DataChanged(const DataChange&) override {}
};

}  // namespace pokopen::bench
