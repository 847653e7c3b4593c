#pragma once

#include <string_view>

#include "core/screen.h"

namespace pokopen {

// Message boxes and the beep, behind one seam so tests can record them.
class Messenger {
 public:
  virtual ~Messenger() = default;
  // A modal box with one OK button, no icon, and a title; returns when closed.
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  // A modal box with はい and いいえ and a title; true for はい. Enter presses
  // the default answer's button; Escape or the frame's close button answers いいえ.
  virtual bool Ask(std::string_view question, std::string_view title, Answer byDefault) = 0;
  virtual void Beep() = 0;
};

// The real thing: QMessageBox and QApplication::beep.
class QtMessenger final : public Messenger {
 public:
  void ShowMessage(std::string_view text, std::string_view title) override;
  bool Ask(std::string_view question, std::string_view title, Answer byDefault) override;
  void Beep() override;
};

}  // namespace pokopen
