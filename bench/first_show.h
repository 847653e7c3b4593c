#pragma once

class QApplication;
class QWidget;

namespace pokopen::bench {

// Shows the window and runs the event loop until the window has been painted
// once, then quits; prints the window's size as "WIDTHxHEIGHT" on standard
// output. Gives the event loop's exit code.
int RunUntilFirstPaint(QApplication& application, QWidget& window);

}  // namespace pokopen::bench
