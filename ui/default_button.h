#pragma once

class QKeyEvent;
class QPushButton;
class QWidget;

namespace pokopen {

// Makes the button the window's default: Enter presses it, unless another
// button has the focus, which Enter then presses instead. A window that is
// not a QDialog has no default button of its own.
void SetDefaultButton(QWidget& window, QPushButton& button);

// For a window without a default button, from its keyPressEvent: Enter
// presses the button that has the focus. Gives whether it did.
bool PressFocusedButtonOnEnter(QWidget& window, const QKeyEvent& event);

}  // namespace pokopen
