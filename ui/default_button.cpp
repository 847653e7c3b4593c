/*
 * Makes Enter click a push button in plain widgets, either through window shortcuts that fall back
 * to a default button or from a key handler that needs a focused one.
 */
#include "ui/default_button.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace pokopen {

void SetDefaultButton(QWidget& window, QPushButton& button) {
  button.setDefault(true);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), &window);
    // Focus is looked up at each key press; with a text field focused the cast gives null and the
    // default button is clicked.
    QObject::connect(shortcut, &QShortcut::activated, &button, [&window, &button] {
      auto* focused = qobject_cast<QPushButton*>(window.focusWidget());
      (focused != nullptr ? focused : &button)->click();
    });
  }
}

bool PressFocusedButtonOnEnter(QWidget& window, const QKeyEvent& event) {
  auto* focused = qobject_cast<QPushButton*>(window.focusWidget());
  const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  if (!enter || focused == nullptr) return false;
  focused->click();
  return true;
}

}  // namespace pokopen
