#pragma once

#include <QWidget>
#include <cstdint>

#include "ui/window_context.h"

namespace pokopen {

// frmHint: switches the answer line of the main window on and off. "設定"
// applies the option chosen and keeps the dialog open; "戻る" closes it.
class AnswerDisplayDialog final : public QWidget {
  Q_OBJECT

 public:
  AnswerDisplayDialog(const WindowContext& context, QWidget& parent);

  // Shows the dialog with the option of the answer line in force selected.
  bool RunOpeningSteps();

 private:
  void ConnectOption(const char* name, std::int16_t hintMode);

  WindowContext context_;
};

}  // namespace pokopen
