#pragma once

#include <QWidget>

#include "ui/window_context.h"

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
  void Back();

  WindowContext context_;
};

}  // namespace pokopen
