#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/main_controls.h"
#include "ui/messenger.h"
#include "ui/qt_screen.h"
#include "ui/window_context.h"

class QAction;
class QPushButton;
class QRadioButton;

namespace pokopen {

struct ChangeHistory;
struct Learning;
struct SharedState;
class RandomSource;
class RecordMaintenanceWindow;
template <typename Window>
class WindowSlot;

// frmEI, the window the program starts with. Its controls carry the names
// of core/main_controls.h; the windows it opens reach them through the
// WindowContext they are handed.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window from its design values, runs the start-up and fits
  // the window to its screen; the caller shows it.
  MainWindow(SharedState& state, TestReview& review, RandomSource& random, Messenger& messenger,
             ChangeHistory& changes, Learning& learning);
  ~MainWindow() override;

  QtScreen& screen() { return screen_; }

  // The menu item of that objectName ("mnuStart", "mnuSentaku", ...).
  QAction& MenuItem(const char* name) const;

  // Shows the main window again and brings it to the front (dialogs do this
  // when they close).
  void ShowInFront();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  // Binds the controls the handlers work on, once the surface is built.
  void BindControls();
  void ConnectControls();
  void ConnectMenu();
  void ConnectWindowMenu();
  void Load();
  void LoadIcon();
  // Enables the choice buttons of the choice count in force, the others offer nothing.
  void OfferChoices();
  // Starts a test by the operation given (StartTest, or a test of the last
  // one's misses), offers the choice buttons of its choice count and gives
  // the first of them the focus. False when the start was refused.
  bool StartTestBy(const std::function<void(Context&)>& start);
  // What the title box holds, picked or typed: the title a test starts on.
  std::string TitleBox() const;
  // Opens the record maintenance window on the record at position of the title.
  void ShowRecord(const std::string& title, std::int32_t position);

  SharedState& state_;
  QWidget* surface_;     // the central widget that holds every control
  DataNotices notices_;  // of changed data, for this window and those it opens
  QtScreen screen_;
  WindowContext windowContext_;  // what this window and those it opens work on
  std::shared_ptr<WindowSlot<RecordMaintenanceWindow>> recordWindow_;
  std::array<QRadioButton*, controls::kChoiceButtons> choices_{};  // ASW1 to ASW20
  QPushButton* check_ = nullptr;                                   // cmdCheck
  QPushButton* next_ = nullptr;                                    // cmdNext
  bool iconRequested_ = false;                                     // the icon is loaded after the first paint
};

}  // namespace pokopen
