#pragma once

#include <QWidget>

#include "ui/window_context.h"

class QLineEdit;

namespace pokopen {

// frmSetei: sets how many questions a test asks. Its one button checks the
// number and applies it; the dialog closes only when the number is accepted.
class QuestionCountDialog final : public QWidget {
  Q_OBJECT

 public:
  QuestionCountDialog(const WindowContext& context, QWidget& parent);

  // Puts the question count in the text box, shows the dialog and gives the
  // text box the focus.
  bool RunOpeningSteps();

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QLineEdit& count;  // txtMonSu
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void CountEdited();
  void Back();

  WindowContext context_;
  Controls controls_;
};

}  // namespace pokopen
