#pragma once

#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <utility>

#include "ui/screen_fit.h"

namespace pokopen {

// Moves a window not yet shown down below the menu bar of the main window
// it belongs to, when its place would cover that menu bar: as a window of
// the main window it stays in front of it, and would keep the menus from
// the mouse. A window clear of the menu bar stays where it is.
void KeepClearOfMenuBar(QWidget& window);

// Loads a window once and shows it; loading a loaded window only brings it
// to the front. A closed window is deleted (WA_DeleteOnClose), so the next
// opening builds it again from its design values. Escape closes it as its
// frame's close button does, applying nothing. It is a dialog of the window
// it is opened from (its parent, the transient parent of its own window),
// so the window manager keeps it in front of that window; it stays modeless.
// It is placed clear of the main window's menu bar and fitted to its screen
// before it first shows.
//
// Window must have a constructor taking Args, and bool RunOpeningSteps(),
// which gives false when the window is not to be shown; it is then not kept.
template <typename Window>
class WindowSlot {
 public:
  template <typename... Args>
  Window* Open(Args&&... args) {
    if (window_ && !window_->isHidden()) {
      BringToFront(*window_);
      return window_;
    }
    if (window_) window_->deleteLater();
    window_ = new Window(std::forward<Args>(args)...);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowFlags((window_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    window_->setWindowModality(Qt::NonModal);
    QObject::connect(new QShortcut(Qt::Key_Escape, window_), &QShortcut::activated, window_, &QWidget::close);
    KeepClearOfMenuBar(*window_);
    FitToScreen(*window_);
    if (!window_->RunOpeningSteps()) {
      delete window_.data();
      return nullptr;
    }
    return window_;
  }

  Window* get() const { return window_.data(); }

  static void BringToFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
  }

 private:
  QPointer<Window> window_;
};

}  // namespace pokopen
