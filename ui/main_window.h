#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "core/context.h"
#include "ui/messenger.h"
#include "ui/qt_screen.h"

class QAction;

namespace pokopen {

struct SharedState;
class RandomSource;

// frmEI, the window the program starts with. Its controls carry the names
// of core/main_controls.h; every other window reaches them through screen().
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window from its design values and runs the start-up; the
  // caller shows it.
  MainWindow(SharedState& state, RandomSource& random, Messenger& messenger);
  ~MainWindow() override;

  SharedState& state() { return state_; }
  Messenger& messenger() { return messenger_; }
  Screen& screen() { return screen_; }
  Context context() { return Context{state_, screen_, random_}; }

  // The menu item of that objectName ("mnuStart", "mnuSentaku", ...).
  QAction& MenuItem(const char* name) const;

  // Shows the main window again and brings it to the front (dialogs do this
  // when they close).
  void ShowInFront();

  // Starts a test by the operation given (StartTest, or a test of the last
  // one's misses), offers the choice buttons of its choice count and gives
  // the first of them the focus.
  void StartTestBy(void (*start)(Context&));

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  void ConnectControls();
  void ConnectMenu();
  void ConnectWindowMenu();
  void Load();
  // Enables the choice buttons of the choice count in force, the others offer nothing.
  void OfferChoices();

  // Runs one operation of the core on this window's context; a UserError is
  // shown and stops it.
  void Perform(const std::function<void(Context&)>& operation);

  SharedState& state_;
  RandomSource& random_;
  Messenger& messenger_;
  QWidget* surface_;  // the central widget that holds every control
  QtScreen screen_;
  struct Windows;  // the slots of the windows opened from the menu
  std::unique_ptr<Windows> windows_;
};

}  // namespace pokopen
