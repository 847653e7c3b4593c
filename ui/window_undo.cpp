#include "ui/window_undo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>
#include <utility>

#include "core/maintenance/restore.h"
#include "ui/window_context.h"

namespace pokopen {

namespace {

// A text box claims Ctrl+Z for itself whether or not it has anything to
// undo; this leaves the key to the window's shortcut when it has not.
class LeaveUndoToWindow final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || edit->isUndoAvailable()) return false;
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

bool UndoInWindow(const WindowContext& context) { return context.Perform(UndoLastChange); }

void AddUndoShortcut(QWidget& window, const WindowContext& context, std::function<void()> shown) {
  auto* shortcut = new QShortcut(QKeySequence::Undo, &window, nullptr, nullptr, Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, &window, [context, shown = std::move(shown)] {
    if (UndoInWindow(context) && shown) shown();
  });
  auto* filter = new LeaveUndoToWindow(&window);
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) edit->installEventFilter(filter);
}

}  // namespace pokopen
