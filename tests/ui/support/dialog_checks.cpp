/*
 * Drives the main window and its dialogs by menu items, clicks and keys, and reads back what they
 * show as plain values that a test can compare. The opening helpers build on one another: a menu
 * item is triggered, the visible windows of a name are collected, and exactly one must be left.
 * The design check spreads over three functions, which share one column layout and have to be
 * called in the order columns, rows, check. ProgressWatch instead runs beside the code under test,
 * on a timer, because long work does not return to the test while its dialog is up.
 */
#include "support/dialog_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cmath>

#include "support/ui_fixture.h"
#include "tests/core/record_bytes.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"

namespace pokopen {

namespace {

// A closed dialog can live on as a hidden child of the main window, so only visible ones count.
QList<QWidget*> VisibleWindowsNamed(const MainWindow& main, const char* windowName) {
  QList<QWidget*> windows;
  for (QWidget* window : main.findChildren<QWidget*>(QString::fromUtf8(windowName)))
    if (window->isWindow() && window->isVisible()) windows.append(window);
  return windows;
}

// At 96 dots per inch a pixel is 15 twips, and lround takes the nearest pixel: 1000 twips give
// 66.67, so 67.
int Pixels(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// The palette roles a control draws its text and its background with.
std::pair<QPalette::ColorRole, QPalette::ColorRole> RolesOf(const QWidget& widget) {
  if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget))
    return {QPalette::Text, QPalette::Base};
  if (widget.inherits("QPushButton")) return {QPalette::ButtonText, QPalette::Button};
  return {QPalette::WindowText, QPalette::Window};
}

}  // namespace

QWidget* OpenFromMenu(MainWindow& main, const char* menuItem, const char* windowName) {
  main.MenuItem(menuItem).trigger();
  const QList<QWidget*> windows = VisibleWindowsNamed(main, windowName);
  return windows.size() == 1 ? windows.front() : nullptr;
}

// Runs the event loop until the window is active, and gives false when qWaitFor's default time
// runs out.
bool BecomesActive(QWidget& window) {
  return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

QWidget* OpenActiveFromMenu(MainWindow& main, const char* menuItem, const char* windowName) {
  main.activateWindow();
  if (!BecomesActive(main)) return nullptr;
  QWidget* window = OpenFromMenu(main, menuItem, windowName);
  return window != nullptr && BecomesActive(*window) ? window : nullptr;
}

QWidget* OpenWindow(MainWindow& main, const QString& menuItem, const QString& windowName) {
  if (menuItem.isEmpty()) return &main;
  // The chooser hangs on a button of the import dialog, so two steps are needed. The last lookup
  // is a plain findChild, which does not ask whether the window is visible, unlike OpenFromMenu.
  if (windowName == "frmFILELIST") {
    QWidget* import = OpenFromMenu(main, "mnuNewFile", "frmNew");
    if (import == nullptr) return nullptr;
    QTest::mouseClick(&Child<QPushButton>(*import, "cmdSansyou"), Qt::LeftButton);
    return main.findChild<QWidget*>(windowName);
  }
  return OpenFromMenu(main, menuItem.toUtf8().constData(), windowName.toUtf8().constData());
}

std::unique_ptr<MainWindow> OpenWithEveryTextShown(UiFixture& fixture) {
  // Titles and pictures go into the working directory before the main window is made, so they are
  // there from its first moment.
  fixture.WriteTitles({UiFixture::JapaneseTitle()});
  fixture.CopyPictures();
  auto main = fixture.OpenMainWindow();
  main->MenuItem("mnuStart").trigger();
  QTest::mouseClick(&Child<QWidget>(*main, "ASW1"), Qt::LeftButton);
  QTest::mouseClick(&Child<QWidget>(*main, "cmdCheck"), Qt::LeftButton);
  return main;
}

// Reads the model rather than the view, so a column hidden in the table still gives a cell. An
// empty cell keeps its blank: "3", "" and "cat" become "3  cat", with two blanks.
QStringList RowsOf(const QTableView& table) {
  const QAbstractItemModel& model = *table.model();
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
      cells << model.data(model.index(row, column)).toString();
    }
    rows << cells.join(' ');
  }
  return rows;
}

int VisibleWindows(const MainWindow& main, const char* windowName) {
  return static_cast<int>(VisibleWindowsNamed(main, windowName).size());
}

QStringList MessagesShown(const RecordingMessenger& messenger) {
  QStringList shown;
  for (const auto& message : messenger.messages)
    shown << QString::fromStdString(message.title + ": " + message.text);
  return shown;
}

void PickFromList(QComboBox& box, int row) {
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Down);
  QAbstractItemView& list = *box.view();
  // Keys sent before the list is visible would miss it, hence the wait.
  if (!QTest::qWaitFor([&list] { return list.isVisible(); })) qFatal("the list never opened");
  // Home makes the result independent of the entry selected before. Rows count from 0: row 2 is
  // Home and then two arrows down.
  QTest::keyClick(&list, Qt::Key_Home);
  for (int i = 0; i < row; ++i) QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Return);
}

QString CaptionOf(const QWidget& widget) {
  // Asked first, so a top-level window gives its title whatever its class is. A widget of none of
  // the kinds below gives an empty string.
  if (widget.isWindow()) return widget.windowTitle();
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (auto* frame = qobject_cast<const QGroupBox*>(&widget)) return frame->title();
  if (auto* box = qobject_cast<const QLineEdit*>(&widget)) return box->text();
  if (auto* combo = qobject_cast<const QComboBox*>(&widget)) return combo->currentText();
  return {};
}

// Must run before the first AddDesignRow. The order and types here have to match the values
// streamed there, and the names those fetched in CheckDesignRow.
void AddDesignColumns() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<QColor>("text");
  QTest::addColumn<QColor>("background");
  QTest::addColumn<QString>("family");
  QTest::addColumn<double>("pointSize");
}

void AddDesignRow(const char* name, const char* caption, QRect twips, QColor text, QColor background,
                  const char* family, double pointSize) {
  QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(caption) << twips << text << background
                      << QString::fromUtf8(family) << pointSize;
}

// A failed check returns from this function only, so the calling test function carries on after
// it.
void CheckDesignRow(const QWidget& window) {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twips);
  QFETCH(QColor, text);
  QFETCH(QColor, background);
  QFETCH(QString, family);
  QFETCH(double, pointSize);

  // findChild searches below the window but never gives the window itself, so its own name is
  // compared first.
  const QWidget* control = window.objectName() == name ? &window : window.findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  QCOMPARE(CaptionOf(*control), caption);
  // For a window, pos() is the corner including the frame while geometry() leaves the frame out. A
  // child's geometry is relative to its parent widget, so a control inside a frame is placed from
  // that frame's corner.
  const QRect place = control->isWindow() ? QRect(control->pos(), control->size()) : control->geometry();
  QCOMPARE(place, QRect(Pixels(twips.x()), Pixels(twips.y()), Pixels(twips.width()), Pixels(twips.height())));

  const auto [textRole, backgroundRole] = RolesOf(*control);
  // The application's palette for this class of widget stands in wherever the row gives an invalid
  // colour.
  const QPalette platform = QApplication::palette(control);
  QCOMPARE(control->palette().color(textRole), text.isValid() ? text : platform.color(textRole));
  QCOMPARE(control->palette().color(backgroundRole),
           background.isValid() ? background : platform.color(backgroundRole));
  // Both sides go through QFontInfo, which names the font really used, so a family that is
  // substituted on this machine is compared by its substitute.
  QCOMPARE(QFontInfo(control->font()).family(), QFontInfo(QFont(family)).family());
  QCOMPARE(control->font().pointSizeF(), pointSize);
}

void WriteRecords(const QString& path, int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    bytes += TermBytesOfText("term" + std::to_string(n), "content" + std::to_string(n));
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    qFatal("cannot write %s", qPrintable(path));
  }
}

// The map is sorted by path, so two snapshots compare directly whatever order the directory is
// read in. A file that cannot be opened gets a marker, which keeps it apart from an empty one.
QMap<QString, QByteArray> FilesUnder(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString path = entries.next();
    QFile file(path);
    files[QDir(folder).relativeFilePath(path)] =
        file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>";
  }
  return files;
}

ProgressWatch::ProgressWatch(Press press) : press_(press) {
  // This setting is shared by the whole process, so it also reaches dialogs made by code that
  // knows nothing of the watch.
  ProgressDialog::SetShowAfter(0);
  // Every round of events, so also within those the work itself runs.
  connect(&timer_, &QTimer::timeout, this, &ProgressWatch::Look);
  timer_.start(0);
}

// Puts back the constant, not the value found at the start: of two overlapping watches, the first
// to go ends the immediate showing for both.
ProgressWatch::~ProgressWatch() { ProgressDialog::SetShowAfter(ProgressDialog::kShowAfter); }

void ProgressWatch::Look() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QProgressDialog*>(window);
    // A dialog stays visible over many rounds and must count once. seen_ is a QPointer and turns
    // null when the dialog is deleted, so a later one at the same address is still taken as new.
    if (dialog == nullptr || !dialog->isVisible() || dialog == seen_) continue;
    seen_ = dialog;
    ++shown;
    label = dialog->labelText();
    modality = dialog->windowModality();
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // Left empty unless there is exactly one button, and then no click is made either.
    button = buttons.size() == 1 ? buttons.front()->text() : QString();
    // Comes after the notes are taken, since cancelling hides the dialog.
    if (press_ == Press::CancelButton && buttons.size() == 1)
      QTest::mouseClick(buttons.front(), Qt::LeftButton);
    if (press_ == Press::Escape) QTest::keyClick(dialog, Qt::Key_Escape);
  }
}

}  // namespace pokopen
