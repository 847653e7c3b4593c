// Where the windows of the menu open: clear of the main window's menu bar,
// whose menus stay within the mouse's reach while they are open.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "support/dialog_checks.h"
#include "support/menu_windows.h"
#include "support/ui_fixture.h"
#include "ui/main_menu.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

// Both corners have to be in screen coordinates, because the result is compared with the frame of
// another top-level window.
QRect MenuBarOnScreen(MainWindow& main) {
  const QMenuBar* bar = main.menuBar();
  return {bar->mapToGlobal(QPoint(0, 0)), bar->size()};
}

}  // namespace

class WindowSlotTest : public QObject {
  Q_OBJECT

 private slots:
  void everyWindowLeavesTheMenuBarFree_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("windowName");
    // The rows come from the menu's own design table, so a window added there is tested without a
    // change here. Items that open no window are passed over.
    for (const MenuDesign& menu : MainMenus()) {
      for (const MenuItemDesign& item : menu.items) {
        if (item.window != nullptr) QTest::newRow(item.window) << item.name << item.window;
      }
    }
    QTest::newRow("frmFILELIST") << MenuItemOpening("frmFILELIST") << "frmFILELIST";
  }
  void everyWindowLeavesTheMenuBarFree() {
    QFETCH(QString, item);
    QFETCH(QString, windowName);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = fixture.OpenMainWindow();
    QWidget* opened = OpenWindow(*main, item, windowName);
    QVERIFY(opened);
    // The frame is known only once the window system has shown the window, so its position is not
    // read before that.
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    const QRect menus = MenuBarOnScreen(*main);
    // frameGeometry includes the title bar and borders, so a window whose title bar alone reached
    // over the menu bar would fail as well. The message gives both positions to show by how much.
    QVERIFY2(!opened->frameGeometry().intersects(menus),
             qPrintable(QStringLiteral("%1 at (%2, %3) %4 x %5 covers the menu bar from y %6 to %7")
                            .arg(windowName)
                            .arg(opened->frameGeometry().x())
                            .arg(opened->frameGeometry().y())
                            .arg(opened->frameGeometry().width())
                            .arg(opened->frameGeometry().height())
                            .arg(menus.top())
                            .arg(menus.bottom())));
  }

  // With 一覧 open and active, a click where データメンテ stands on the
  // screen reaches whatever is on top there, and opens that menu.
  void aClickOnTheMenuWhileTheListIsOpen() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = fixture.OpenMainWindow();
    QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
    QVERIFY(list);
    QMenuBar* bar = main->menuBar();
    QAction* data = nullptr;
    // The menu is found by its caption, so data stays null and the check below fails if that
    // caption changes.
    for (QAction* action : bar->actions()) {
      if (action->text() == QStringLiteral("データメンテ")) data = action;
    }
    QVERIFY(data);
    const QPoint onScreen = bar->mapToGlobal(bar->actionGeometry(data).center());
    QWidget* hit = QApplication::widgetAt(onScreen);
    // widgetAt gives the topmost widget of the application at that point. If the list lay over the
    // menu bar, it would be found here in place of the bar.
    QCOMPARE(hit, bar);
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFromGlobal(onScreen));
    // The menu may appear only after further events, so the check is repeated until it is visible
    // or the time runs out.
    QTRY_VERIFY(data->menu()->isVisible());
    QCOMPARE(bar->activeAction(), data);
    // The open popup is closed before the main window it belongs to is destroyed at the end of the
    // test.
    data->menu()->close();
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::WindowSlotTest)
#include "test_window_slot.moc"
