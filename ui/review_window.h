#pragma once

#include <QRect>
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
    QLabel& deleted;          // lblSakujo
    QPushButton& missedTest;  // cmdMissTest
    QPushButton& back;        // cmdModoru
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void Refresh();
  void StartMissedTest();

  WindowContext context_;
  Controls controls_;
  // Where the design puts the list and the text in its place; both stand a
  // line lower while the line on deleted records is shown.
  QRect listPlace_;
  QRect nonePlace_;
  QString lastError_;  // a read error is shown in a box once, not at every activation
};

}  // namespace pokopen
