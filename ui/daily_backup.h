#pragma once

#include <ctime>
#include <functional>

class QWidget;

namespace pokopen {

class AnswerHistory;
class Messenger;

// Keeps the day's backup of the catalogue, the term files and a copy of the
// history of answers once the window has painted its first frame, so that
// the start is not slower for it. A backup that cannot be made is one
// message naming the file and the reason; the program goes on.
void KeepDailyBackupAfterFirstPaint(
    QWidget& window, Messenger& messenger, AnswerHistory& history,
    std::function<std::time_t()> clock = [] { return std::time(nullptr); });

}  // namespace pokopen
