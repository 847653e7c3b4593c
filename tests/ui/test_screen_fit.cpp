// Every window on the screen CTest gives this test (its size and scale come
// from the environment of each run): a window whose design fits the
// screen's available area shows exactly as designed; one that does not is
// built smaller, texts and all, and shows whole; only one that would have to
// shrink below the smallest scale scrolls. Its frame fits the area all the
// same, and every part of it can be reached, by the scroll bars and by the
// keyboard, which scrolls to each control it focuses.

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"
#include "ui/screen_fit.h"

namespace pokopen {

namespace {

// The window named in the row, open and shown with real texts.
// The part of the window the user sees the controls through: the scroll
// area's viewport, or the surface itself when the window shows whole.
QWidget& ViewOf(QWidget& window) {
  if (auto* area = window.findChild<QScrollArea*>("screenFit")) return *area->viewport();
  if (auto* main = qobject_cast<MainWindow*>(&window)) return *main->centralWidget();
  return window;
}

QWidget& SurfaceOf(QWidget& window) {
  if (auto* area = window.findChild<QScrollArea*>("screenFit")) return *area->widget();
  if (auto* main = qobject_cast<MainWindow*>(&window)) return *main->centralWidget();
  return window;
}

// The control the focus stands for: a combo box for its text part.
QWidget* Focused() {
  QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && qobject_cast<QComboBox*>(focused->parentWidget())) return focused->parentWidget();
  return focused;
}

// Whether as much of the control shows in the view as the view can hold.
bool InView(const QWidget& control, QWidget& view) {
  const QRect place(control.mapTo(&view, QPoint(0, 0)), control.size());
  const QRect shown = place & view.rect();
  return shown.width() == std::min(place.width(), view.width()) &&
         shown.height() == std::min(place.height(), view.height());
}

QString Where(const QWidget& control, QWidget& view) {
  const QRect place(control.mapTo(&view, QPoint(0, 0)), control.size());
  return QStringLiteral("%1 at (%2,%3) %4x%5 in a view of %6x%7")
      .arg(control.objectName())
      .arg(place.x())
      .arg(place.y())
      .arg(place.width())
      .arg(place.height())
      .arg(view.width())
      .arg(view.height());
}

// The controls of the surface that the keyboard can focus.
QList<QWidget*> Focusable(QWidget& surface) {
  QList<QWidget*> controls;
  for (QWidget* widget : surface.findChildren<QWidget*>()) {
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(&surface) &&
        !qobject_cast<QComboBox*>(widget->parentWidget()))
      controls.append(widget);
  }
  return controls;
}

}  // namespace

class ScreenFitTest : public QObject {
  Q_OBJECT

 private slots:
  void everyWindow_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QSize>("designTwips");  // of the surface that holds the controls
    QTest::addColumn<double>("designFont");  // the window's point size

    QTest::newRow("main window") << ""
                                 << "frmEI" << QSize(14985, 9000) << 14.25;
    QTest::newRow("question count") << "mnuSentaku"
                                    << "frmSetei" << QSize(3990, 2865) << 14.25;
    QTest::newRow("choice count") << "mnuTAKU"
                                  << "frmTaku" << QSize(3375, 3030) << 14.25;
    QTest::newRow("answer display") << "mnuHint"
                                    << "frmHint" << QSize(3945, 4020) << 14.25;
    QTest::newRow("review") << "mnuFukusyu"
                            << "frmFukusyu" << QSize(9000, 7080) << 14.25;
    QTest::newRow("title creation") << "mnuTitleMake"
                                    << "frmTatol" << QSize(5985, 3120) << 14.25;
    QTest::newRow("import") << "mnuNewFile"
                            << "frmNew" << QSize(7965, 7680) << 14.25;
    QTest::newRow("file chooser") << "mnuNewFile"
                                  << "frmFILELIST" << QSize(8505, 6045) << 14.25;
    QTest::newRow("csv export") << "mnuCsvKakidasi"
                                << "frmCsvKakidasi" << QSize(5295, 2520) << 14.25;
    QTest::newRow("record maintenance") << "mnuDataMnt"
                                        << "DataMnt" << QSize(11490, 5340) << 14.25;
    QTest::newRow("record list") << "mnuItiran"
                                 << "frmItiran" << QSize(9600, 7560) << 14.25;
    QTest::newRow("version") << "mnuVer"
                             << "frmVer" << QSize(3135, 3885) << 9.0;
  }

  void everyWindow() {
    QFETCH(QString, menuItem);
    QFETCH(QString, windowName);
    QFETCH(QSize, designTwips);
    QFETCH(double, designFont);

    UiFixture fixture;
    auto main = OpenWithEveryTextShown(fixture);

    QWidget* window = OpenWindow(*main, menuItem, windowName);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SaveScreenshot(*window, QStringLiteral("screen_fit_%1_x%2_%3")
                                .arg(window->screen()->name())
                                .arg(qApp->devicePixelRatio())
                                .arg(windowName));

    // The surface is the design at one scale; the window fits it whole when
    // that scale is not below the smallest, and scrolls only when it is.
    QWidget& surface = SurfaceOf(*window);
    const QSize designed(TwipsToPixels(designTwips.width()), TwipsToPixels(designTwips.height()));
    const double scale = static_cast<double>(surface.width()) / designed.width();
    QVERIFY2(std::abs(surface.height() - designed.height() * scale) <= 1.5,
             qPrintable(QStringLiteral("%1x%2 is not %3x%4 at one scale")
                            .arg(surface.width())
                            .arg(surface.height())
                            .arg(designed.width())
                            .arg(designed.height())));
    const QRect available = window->screen()->availableGeometry();
    const QSize chrome =
        qobject_cast<MainWindow*>(window) ? QSize(0, main->menuBar()->height()) : QSize(0, 0);
    const QMargins frame = window->windowHandle()->frameMargins();
    const auto fits = [&](QSize size) {
      return (size + chrome).grownBy(frame).boundedTo(available.size()) == (size + chrome).grownBy(frame);
    };
    const auto atSmallest = [&](int pixels) {
      return static_cast<int>(std::lround(pixels * kSmallestFitScale));
    };

    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("the frame at (%1,%2) %3x%4 is not inside %5x%6")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    auto* area = window->findChild<QScrollArea*>("screenFit");
    if (fits(designed)) {
      // As designed: no scroll area, the window exactly its surface (and menu bar).
      QCOMPARE(surface.size(), designed);
      QVERIFY(area == nullptr);
      QCOMPARE(window->size(), surface.size() + chrome);
    } else if (fits(QSize(atSmallest(designed.width()), atSmallest(designed.height())))) {
      // Smaller, and whole: no scroll area.
      QVERIFY(scale < 1 && scale > kSmallestFitScale - 0.01);
      QVERIFY(area == nullptr);
      QCOMPARE(window->size(), surface.size() + chrome);
    } else {
      // At the smallest scale, the scroll bars reach every edge of the surface.
      QCOMPARE(surface.size(), QSize(atSmallest(designed.width()), atSmallest(designed.height())));
      QVERIFY(area != nullptr);
      QCOMPARE(area->viewport()->width() + area->horizontalScrollBar()->maximum(), surface.width());
      QCOMPARE(area->viewport()->height() + area->verticalScrollBar()->maximum(), surface.height());
      // A direction that has room for the whole surface beside the other's bar does not scroll.
      const QSize room = available.size().shrunkBy(frame) - chrome;
      if (surface.width() + area->verticalScrollBar()->sizeHint().width() <= room.width())
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
      if (surface.height() + area->horizontalScrollBar()->sizeHint().height() <= room.height())
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
    }
    // The texts shrink with the controls.
    QVERIFY2(std::abs(surface.font().pointSizeF() - designFont * scale) < 0.1,
             qPrintable(QStringLiteral("%1 points at scale %2").arg(surface.font().pointSizeF()).arg(scale)));

    // Tab goes round every stop of the window; each one it reaches shows.
    QWidget& view = ViewOf(*window);
    QVERIFY(BecomesActive(*window));
    QWidget* first = Focused();
    QVERIFY(first != nullptr && surface.isAncestorOf(first));
    QList<QWidget*> stops{first};
    for (int press = 0; press < 40; ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focused = Focused();
      QVERIFY(focused != nullptr);
      QVERIFY2(InView(*focused, view), qPrintable("by Tab: " + Where(*focused, view)));
      if (focused == first) break;
      stops.append(focused);
    }
    QCOMPARE(Focused(), first);
    // ...and back the other way, Shift+Tab.
    for (int i = static_cast<int>(stops.size()) - 1; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
      QCOMPARE(Focused(), stops[i]);
      QVERIFY2(InView(*stops[i], view), qPrintable("by Shift+Tab: " + Where(*stops[i], view)));
    }

    // A control focused in any other way (a shortcut, a click, the program) shows too.
    QList<QWidget*> controls = Focusable(surface);
    QVERIFY(!controls.isEmpty());
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
      (*control)->setFocus(Qt::OtherFocusReason);
      QVERIFY2(InView(**control, view), qPrintable("by focus: " + Where(**control, view)));
    }
  }

  // The question and チェック in view together, without scrolling: on the
  // small screen at 1.5 (and 1.25) the main window is built smaller to fit.
  void questionAndCheckShowTogether() {
    UiFixture fixture;
    auto main = OpenWithEveryTextShown(fixture);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    if (main->findChild<QScrollArea*>("screenFit") != nullptr) {
      QVERIFY2(qApp->devicePixelRatio() > 1.5, "scrolls where a smaller window would fit");
      QSKIP("too small to read built whole: the window scrolls");
    }
    QWidget& view = *main->centralWidget();
    for (const char* name : {"MONDAI", "Frame2", "cmdCheck", "cmdNext", "ASW20"}) {
      const auto& control = *main->findChild<QWidget*>(name);
      QVERIFY2(InView(control, view), qPrintable(Where(control, view)));
      QVERIFY(main->rect().contains(QRect(control.mapTo(main.get(), QPoint(0, 0)), control.size())));
    }
    QVERIFY(main->QWidget::screen()->availableGeometry().contains(main->frameGeometry()));
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::ScreenFitTest)
#include "test_screen_fit.moc"
