#pragma once

#include <QWidget>

#include "ui/window_context.h"

class QComboBox;

namespace pokopen {

// frmTaku: sets how many choices each question offers, picked from a combo
// box or typed; "戻る" applies the number and closes the dialog.
class ChoiceCountDialog final : public QWidget {
  Q_OBJECT

 public:
  ChoiceCountDialog(const WindowContext& context, QWidget& parent);

  // Shows the dialog with the four usual counts and the choice count in force.
  bool RunOpeningSteps();

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QComboBox& count;  // TakuSu
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void Back();

  WindowContext context_;
  Controls controls_;
};

}  // namespace pokopen
