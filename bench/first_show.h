#pragma once

class QApplication;
class QWidget;

namespace pokopen::bench {

// Shows the window and runs the event loop until the window's first paint
// has ended, then quits. At that moment it stops callgrind's count of
// instructions (when run under callgrind) and takes the time and the peak
// memory so far; after the loop it prints one line on standard output:
// "WIDTHxHEIGHT FIRST_PAINT_NS PEAK_KB", the window's size, the end of the
// first paint on CLOCK_MONOTONIC in nanoseconds and the process's peak
// resident memory (VmHWM) then. Gives the event loop's exit code.
int RunUntilFirstPaint(QApplication& application, QWidget& window);

}  // namespace pokopen::bench
