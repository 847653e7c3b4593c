// Every window at the screen's scale factor: CTest runs this test at scale 1
// and again with QT_SCALE_FACTOR=2. Each run saves a screenshot of every
// window and a table of its controls' places and text widths in device
// pixels under screenshots/high_dpi/x<scale>; the run at scale 2 compares
// its table with the one of scale 1: every control keeps its place and size
// in proportion, and every text grows with it, so the layout holds and the
// fonts stay legible.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <cmath>
#include <map>

#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/menu_windows.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

// One control as the screen shows it, in device pixels.
struct Measure {
  QRect place;
  double textWidth = 0;  // the advance of its caption
  QString text;
};
using Measures = std::map<QString, Measure>;  // by objectName; the window itself as ""

double Scale() { return qApp->devicePixelRatio(); }

QString RunDir(double scale) { return QStringLiteral(SCREENSHOT_DIR "/high_dpi/x%1").arg(scale); }

QString TextOf(const QWidget& widget) {
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (auto* frame = qobject_cast<const QGroupBox*>(&widget)) return frame->title();
  return {};
}

Measures MeasureWindow(const QWidget& window) {
  const double scale = Scale();
  const auto device = [scale](double logical) { return static_cast<int>(std::lround(logical * scale)); };
  Measures measures;
  measures[""] = {QRect(0, 0, device(window.width()), device(window.height())), 0, {}};
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->window() != &window || widget->objectName().isEmpty() ||
        widget->objectName().startsWith("qt_") || !widget->isVisibleTo(&window))
      continue;
    const QPoint origin = widget->mapTo(&window, QPoint(0, 0));
    const QString text = TextOf(*widget);
    measures[widget->objectName()] = {
        QRect(device(origin.x()), device(origin.y()), device(widget->width()), device(widget->height())),
        QFontMetricsF(widget->font()).horizontalAdvance(text) * scale, text};
  }
  return measures;
}

void SaveMeasures(const Measures& measures, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    qFatal("cannot write %s", qPrintable(path));
  QTextStream out(&file);
  for (const auto& [name, measure] : measures) {
    const QRect& place = measure.place;
    out << name << '\t' << place.x() << '\t' << place.y() << '\t' << place.width() << '\t' << place.height()
        << '\t' << measure.textWidth << '\t' << measure.text << '\n';
  }
}

Measures LoadMeasures(const QString& path) {
  QFile file(path);
  Measures measures;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return measures;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList fields = in.readLine().split('\t');
    if (fields.size() != 7) continue;
    measures[fields[0]] = {QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt()),
                           fields[5].toDouble(), fields[6]};
  }
  return measures;
}

// The window named in the row, open and shown with real texts.
}  // namespace

class HighDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void everyWindow_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("windowName");
    QTest::newRow("main window") << ""
                                 << "frmEI";
    for (const char* name :
         {"frmSetei", "frmTaku", "frmHint", "frmTatol", "DataMnt", "frmNew", "frmFILELIST", "frmVer"}) {
      QTest::newRow(name) << MenuItemOpening(name) << name;
    }
  }

  void everyWindow() {
    QFETCH(QString, menuItem);
    QFETCH(QString, windowName);

    UiFixture fixture;
    auto main = OpenWithEveryTextShown(fixture);

    QWidget* window = OpenWindow(*main, menuItem, windowName);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const double scale = Scale();
    const QImage shot = window->grab().toImage();
    // Drawn at the screen's own resolution, not scaled up afterwards.
    QCOMPARE(shot.size(), window->size() * scale);
    QDir().mkpath(RunDir(scale));
    QVERIFY(shot.save(RunDir(scale) + "/" + windowName + ".png"));
    const Measures measures = MeasureWindow(*window);
    SaveMeasures(measures, RunDir(scale) + "/" + windowName + ".tsv");

    if (scale == 1) return;
    const Measures atOne = LoadMeasures(RunDir(1) + "/" + windowName + ".tsv");
    QVERIFY2(!atOne.empty(), "no measures of scale 1: run this test at scale 1 first");
    QCOMPARE(measures.size(), atOne.size());
    for (const auto& [name, measure] : measures) {
      const auto found = atOne.find(name);
      QVERIFY2(found != atOne.end(), qPrintable(name + " is not there at scale 1"));
      const Measure& one = found->second;
      const QRect expected(QPoint(std::lround(one.place.x() * scale), std::lround(one.place.y() * scale)),
                           one.place.size() * scale);
      QVERIFY2(measure.place == expected,
               qPrintable(QStringLiteral("%1 at (%2,%3) %4x%5, expected (%6,%7) %8x%9")
                              .arg(name.isEmpty() ? QStringLiteral("the window") : name)
                              .arg(measure.place.x())
                              .arg(measure.place.y())
                              .arg(measure.place.width())
                              .arg(measure.place.height())
                              .arg(expected.x())
                              .arg(expected.y())
                              .arg(expected.width())
                              .arg(expected.height())));
      // A text grows with its control, within what hinting moves a glyph.
      if (measure.text.isEmpty() || measure.text != one.text) continue;
      const double ratio = measure.textWidth / one.textWidth;
      QVERIFY2(std::abs(ratio - scale) < 0.1 * scale,
               qPrintable(QStringLiteral("the text of %1 is %2 times as wide").arg(name).arg(ratio)));
    }
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::HighDpiTest)
#include "test_high_dpi.moc"
