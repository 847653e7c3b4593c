#pragma once

#include <QWidget>

namespace pokopen {

class MainWindow;

// frmTaku: sets how many choices each question offers, picked from a combo
// box or typed; "戻る" applies the number and closes the dialog.
class FrmTaku final : public QWidget {
  Q_OBJECT

 public:
  explicit FrmTaku(MainWindow& main);

  // Shows the dialog with the four usual counts and the choice count in force.
  bool RunOpeningSteps();

 private:
  void Back();

  MainWindow& main_;
};

}  // namespace pokopen
