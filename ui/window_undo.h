#pragma once

#include <functional>

class QWidget;

namespace pokopen {

struct WindowContext;

// 元に戻す: takes back the last change of this run, after a question naming
// it; false when there was none or the user said いいえ.
bool UndoInWindow(const WindowContext& context);

// Ctrl+Z anywhere in the window runs 元に戻す, except in a text box that
// has typing of its own to undo: there Ctrl+Z undoes the typing first, and
// once nothing typed is left to undo, the next Ctrl+Z takes back the last
// change. Then shown runs, for a window that shows what was put back itself.
void AddUndoShortcut(QWidget& window, const WindowContext& context, std::function<void()> shown = {});

}  // namespace pokopen
