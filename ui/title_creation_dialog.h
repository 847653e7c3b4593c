#pragma once

#include <QWidget>

#include "ui/window_context.h"

class QLineEdit;

namespace pokopen {

// frmTatol: registers a new, empty title under the next number and adds it
// to the main window's title box. It stays open, so several titles can be
// created in a row; "戻る" closes it.
class TitleCreationDialog final : public QWidget {
  Q_OBJECT

 public:
  TitleCreationDialog(const WindowContext& context, QWidget& parent);

  // Shows the dialog with the focus in the title box.
  bool RunOpeningSteps();

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QLineEdit& title;  // txtTatol
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void Register();

  WindowContext context_;
  Controls controls_;
};

}  // namespace pokopen
