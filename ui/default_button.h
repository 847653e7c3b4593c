#pragma once

class QPushButton;
class QWidget;

namespace pokopen {

// Makes the button the window's default: Enter presses it, unless another
// button has the focus, which Enter then presses instead. A window that is
// not a QDialog has no default button of its own.
void SetDefaultButton(QWidget& window, QPushButton& button);

}  // namespace pokopen
