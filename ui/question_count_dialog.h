#pragma once

#include <QWidget>

namespace pokopen {

class MainWindow;

// frmSetei: sets how many questions a test asks. Its one button checks the
// number and applies it; the dialog closes only when the number is accepted.
class FrmSetei final : public QWidget {
  Q_OBJECT

 public:
  explicit FrmSetei(MainWindow& main);

  // Puts the question count in the text box, shows the dialog and gives the
  // text box the focus.
  bool RunOpeningSteps();

 private:
  void CountEdited();
  void Back();

  MainWindow& main_;
};

}  // namespace pokopen
