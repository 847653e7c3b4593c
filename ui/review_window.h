#pragma once

#include <QString>
#include <QWidget>

#include "ui/window_context.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace pokopen {

// frmFukusyu (復習): the questions of the last test not answered right at
// their first check, with the right answer and every wrong choice checked,
// and a test of just those questions. Read again whenever it becomes the
// active window, so it follows the test and the records as they are now.
class ReviewWindow final : public QWidget {
  Q_OBJECT

 public:
  ReviewWindow(const WindowContext& context, QWidget& parent);

  // Reads the review and shows the window.
  bool RunOpeningSteps();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QListWidget& missed;      // LstMachigai
    QLabel& none;             // lblNasi
    QLabel& title;            // lblTitol
    QLabel& result;           // lblKekka
    QPushButton& missedTest;  // cmdMissTest
    QPushButton& back;        // cmdModoru
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void Refresh();
  void StartMissedTest();

  WindowContext context_;
  Controls controls_;
  QString lastError_;  // a read error is shown in a box once, not at every activation
};

}  // namespace pokopen
