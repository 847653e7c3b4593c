#pragma once

#include <string_view>

namespace pokopen {

// Message boxes and the beep, behind one seam so tests can record them.
class Messenger {
 public:
  virtual ~Messenger() = default;
  // A modal box with one OK button, no icon, and a title; returns when closed.
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  virtual void Beep() = 0;
};

// The real thing: QMessageBox and QApplication::beep.
class QtMessenger final : public Messenger {
 public:
  void ShowMessage(std::string_view text, std::string_view title) override;
  void Beep() override;
};

}  // namespace pokopen
