#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace pokopen {

class MainWindow;
class RecordingMessenger;

// Chooses the main window's menu item and gives the one visible window of
// that objectName it opened, or nullptr when there is not exactly one.
QWidget* OpenFromMenu(MainWindow& main, const char* menuItem, const char* windowName);

// Waits until the window is the active one, as the keyboard needs it; an
// active main window alone makes QTest::qWaitForWindowActive pass for its dialogs.
bool BecomesActive(QWidget& window);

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

}  // namespace pokopen
