#pragma once

#include <QDialog>

namespace pokopen {

class MainWindow;

// frmVer: the program's name, version, date and contact; "戻る" closes it.
class VersionDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit VersionDialog(MainWindow& mainWindow);

  // Shows the dialog; it has no other opening steps.
  bool RunOpeningSteps();
};

}  // namespace pokopen
