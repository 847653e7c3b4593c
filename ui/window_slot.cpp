#include "ui/window_slot.h"

#include <QMainWindow>
#include <QMenuBar>

namespace pokopen {

void KeepClearOfMenuBar(QWidget& window) {
  for (QWidget* owner = window.parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
    const auto* main = qobject_cast<QMainWindow*>(owner);
    if (main == nullptr) continue;
    const QWidget* bar = main->menuWidget();
    if (bar == nullptr || !bar->isVisible()) return;
    const QRect menus(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // Not shown yet, the window's position is that of its frame's corner.
    if (QRect(window.pos(), window.frameGeometry().size()).intersects(menus))
      window.move(window.x(), menus.bottom() + 1);
    return;
  }
}

}  // namespace pokopen
