#pragma once

#include <QWidget>
#include <cstdint>

#include "core/quiz/state_codes.h"
#include "ui/window_context.h"

class QRadioButton;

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
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QRadioButton& off;  // HintNasi
    QRadioButton& on;   // HintAri
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void ConnectOption(QRadioButton& option, hint_mode::Code hintMode);

  WindowContext context_;
  Controls controls_;
};

}  // namespace pokopen
