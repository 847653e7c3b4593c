#pragma once

#include <QDialog>

namespace pokopen {

struct WindowContext;

// frmVer: the program's name, version, date and contact; "戻る" closes it.
class VersionDialog final : public QDialog {
  Q_OBJECT

 public:
  // It needs nothing of the context; it takes it as every window of the menu does.
  VersionDialog(const WindowContext& context, QWidget& parent);

  // Shows the dialog; it has no other opening steps.
  bool RunOpeningSteps();
};

}  // namespace pokopen
