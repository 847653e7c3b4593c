#pragma once

class QWidget;

namespace pokopen {

// Draws a ring around the control of the surface that has the keyboard
// focus: yellow with a black inner line, so that it shows on every
// background of the windows (dark green, navy, olive, purple, bright blue)
// and on the grey of the buttons alike.
void ShowFocusMark(QWidget& surface);

}  // namespace pokopen
