#pragma once

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QComboBox;
class QTableView;
class QProgressDialog;
class QWidget;

namespace pokopen {

class MainWindow;
class RecordingMessenger;
class UiFixture;

// Chooses the main window's menu item and gives the one visible window of
// that objectName it opened, or nullptr when there is not exactly one.
QWidget* OpenFromMenu(MainWindow& main, const char* menuItem, const char* windowName);

// Waits until the window is the active one, as the keyboard needs it; an
// active main window alone makes QTest::qWaitForWindowActive pass for its dialogs.
bool BecomesActive(QWidget& window);

// The main window made active, then the window its menu item opens, active
// too; nullptr when either never becomes active or the window is not there.
QWidget* OpenActiveFromMenu(MainWindow& main, const char* menuItem, const char* windowName);

// The window of that objectName, opened from the menu item given (the file
// chooser through the import dialog's 参照); the main window itself for no item.
QWidget* OpenWindow(MainWindow& main, const QString& menuItem, const QString& windowName);

// The main window on a title of seven records, with a test started and a
// wrong choice checked, so that every window shows all its texts and the
// review has a miss to list.
std::unique_ptr<MainWindow> OpenWithEveryTextShown(UiFixture& fixture);

// Each row a table shows, its cells joined by blanks ("3 cat 猫").
QStringList RowsOf(const QTableView& table);

// The number of visible windows of that objectName.
int VisibleWindows(const MainWindow& main, const char* windowName);

// The message boxes shown so far, each as "title: text", for readable comparisons.
QStringList MessagesShown(const RecordingMessenger& messenger);

// Picks the entry in the row of the combo box's list as a user does by
// keys: the arrow down opens the list, Home, arrows and Enter pick in it.
void PickFromList(QComboBox& box, int row);

// The caption a control shows: a label's or button's text, a frame's title,
// a text box's or combo box's text, a window's title.
QString CaptionOf(const QWidget& widget);

// A design check, one row per control of a window (the window itself named
// by its own objectName): caption, place and size in twips, text and
// background colours (an invalid colour: the platform's own), the family the
// font is drawn in and its size.
void AddDesignColumns();
void AddDesignRow(const char* name, const char* caption, QRect twips, QColor text, QColor background,
                  const char* family, double pointSize);
// Compares the control named in the current row of the open window with it.
void CheckDesignRow(const QWidget& window);

// Writes count term records ("term1", "content1") ... to the file, in one go.
void WriteRecords(const QString& path, int count);

// Every file under the folder, by relative path, with its bytes.
QMap<QString, QByteArray> FilesUnder(const QString& folder);

// Watches, while it lives, for the progress dialog of long work, which then
// shows at once rather than after half a second; each time one comes up it
// notes what the dialog shows and presses its キャンセル by a mouse click or
// by Escape, or leaves it alone.
class ProgressWatch final : public QObject {
 public:
  enum class Press { Nothing, CancelButton, Escape };
  explicit ProgressWatch(Press press);
  ~ProgressWatch() override;

  int shown = 0;  // how many progress dialogs came up
  QString label;  // the last one's text, its modality and its button's caption
  Qt::WindowModality modality = Qt::NonModal;
  QString button;

 private:
  void Look();

  Press press_;
  QTimer timer_;
  QPointer<QProgressDialog> seen_;
};

}  // namespace pokopen
