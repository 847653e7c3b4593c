#pragma once

#include <QWidget>

#include "ui/qt_screen.h"

namespace pokopen {

class MainWindow;

// DataMnt: browses, corrects and appends the records of a title, one record
// at a time, on the term file in use, which it shares with the quiz.
class DataMnt final : public QWidget {
  Q_OBJECT

 public:
  explicit DataMnt(MainWindow& main);

  // Opens on the first title and shows the window; false, without showing
  // it, when the catalogue holds no title.
  bool RunOpeningSteps();

 protected:
  // Enter presses the button that has the focus; the window has no default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Runs one step on the shared state and this window's controls; a refusal
  // or a file error is shown and stops it. Gives whether the step went through.
  template <typename Step>
  bool Run(Step step);

  void PickTitle();
  void Previous();
  void Next();
  void Replace();
  void Append();
  void Back();
  void FocusTermBox();

  MainWindow& main_;
  QtScreen controls_;  // this window's own controls, by name
};

}  // namespace pokopen
