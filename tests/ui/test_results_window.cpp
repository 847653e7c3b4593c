// 成績 after tests run through the main window: the chart, the tests and the
// records missed most, read as a screen reader reads them, and 記録を消す by
// keys; and 出題順 chosen through the menu.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <ctime>
#include <set>

#include "core/guard.h"
#include "core/history/learning.h"
#include "core/main_controls.h"
#include "core/maintenance/title_management.h"
#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

constexpr std::time_t kDay = 86400;
constexpr std::time_t kFirstDay = 1'700'000'000;  // 2023/11/14 22:13 UTC

template <typename T>
T& Control(const MainWindow& main, const char* name) {
  return Child<T>(*main.centralWidget(), name);
}

void Click(QAbstractButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

void Pick(const MainWindow& main, int n) {
  Click(Control<QRadioButton>(main, controls::ChoiceButton(n).c_str()));
}

// A whole test by mouse on the title in the title box: the questions numbered
// in missed (from 1) are checked wrong first, then right; the others right.
// Gives the terms asked, in order.
QStringList RunTest(UiFixture& fixture, MainWindow& main, const std::set<int>& missed = {}) {
  main.MenuItem("mnuStart").trigger();
  QStringList asked;
  for (int question = 1; question <= fixture.state.QuestionCount; ++question) {
    asked << Control<QLabel>(main, "MONDAI").text().trimmed();
    const int right = fixture.state.CorrectChoice;
    if (missed.contains(question)) {
      Pick(main, right % fixture.state.ChoiceCount + 1);
      Click(Control<QPushButton>(main, "cmdCheck"));
    }
    Pick(main, right);
    Click(Control<QPushButton>(main, "cmdCheck"));
    Click(Control<QPushButton>(main, "cmdNext"));
  }
  return asked;
}

// What a screen reader reads of a table: the headings, then each row's cells
// joined by " | ".
QStringList ReadTable(QTableView& table) {
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&table);
  QAccessibleTableInterface* cells = reader->tableInterface();
  QStringList read;
  QStringList headings;
  for (int column = 0; column < cells->columnCount(); ++column) headings << cells->columnDescription(column);
  read << headings.join(" | ");
  for (int row = 0; row < cells->rowCount(); ++row) {
    QStringList line;
    for (int column = 0; column < cells->columnCount(); ++column)
      line << cells->cellAt(row, column)->text(QAccessible::Name);
    read << line.join(" | ");
  }
  return read;
}

QString Spoken(QWidget& widget, QAccessible::Text text) {
  return QAccessible::queryAccessibleInterface(&widget)->text(text);
}

QList<QPointF> Points(QChartView& chart, int series) {
  return static_cast<QLineSeries*>(chart.chart()->series().at(series))->points();
}

// Chooses an item of a menu of the menu bar by mouse, as a user does: the
// menu's title, then the item; for a choice of a menu in it (出題順), that
// item first.
void ChooseByMouse(MainWindow& main, const char* menuName, const QStringList& path) {
  QMenuBar* bar = main.menuBar();
  auto* menu = bar->findChild<QMenu*>(QString::fromUtf8(menuName));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  for (const QString& name : path) {
    QAction* item = main.findChild<QAction*>(name);
    QVERIFY(item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    if (item->menu() != nullptr) {
      menu = item->menu();
      QTRY_VERIFY(menu->isVisible());
    }
  }
  QTRY_VERIFY(!menu->isVisible());
}

}  // namespace

class ResultsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qputenv("TZ", "UTC");  // the dates the tables show
  }

  // Two tests, the first missing two questions at their first check; the
  // window reads them, and 記録を消す by keys keeps them on いいえ and
  // removes them on はい.
  void showsTwoTestsAndClearsThemByKeys() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 5)});
    auto main = fixture.OpenMainWindow();
    fixture.now = kFirstDay;
    const QStringList first = RunTest(fixture, *main, {1, 2});
    fixture.now = kFirstDay + kDay + 3600;
    // The replayed random draw asks in the same order: its second question is missed twice.
    QCOMPARE(RunTest(fixture, *main, {2}), first);
    fixture.messenger.messages.clear();

    QWidget* window = OpenActiveFromMenu(*main, "mnuSeiseki", "frmSeiseki");
    QVERIFY(window);
    auto& titles = Child<QComboBox>(*window, "LstTitol");
    QCOMPARE(titles.currentText(), QString("英単語"));
    QCOMPARE(QApplication::focusWidget(), &titles);
    QVERIFY(!Child<QLabel>(*window, "lblNasi").isVisible());

    auto& chart = Child<QChartView>(*window, "chtSeiseki");
    QCOMPARE(chart.chart()->series().size(), 2);
    QCOMPARE(chart.chart()->series().at(0)->name(), QString("正解率"));
    QCOMPARE(chart.chart()->series().at(1)->name(), QString("最初のチェックで正解"));
    QCOMPARE(Points(chart, 0), (QList<QPointF>{{1, 100}, {2, 100}}));
    QCOMPARE(Points(chart, 1), (QList<QPointF>{{1, 60}, {2, 80}}));
    QCOMPARE(Spoken(chart, QAccessible::Name), QString("成績のグラフ"));
    QCOMPARE(Spoken(chart, QAccessible::Description),
             QString("2 回のテスト。正解率は 100 % から 100 %、最初のチェックで正解は 60 % から 80 %"));

    auto& tests = Child<QTableView>(*window, "grdTest");
    QCOMPARE(Spoken(tests, QAccessible::Name), QString("テストの一覧"));
    QCOMPARE(ReadTable(tests), (QStringList{"日時 | 問題数 | 正解 | 最初のチェックで正解",
                                            "2023/11/14 22:13 | 5 | 5 (100 %) | 3 (60 %)",
                                            "2023/11/15 23:13 | 5 | 5 (100 %) | 4 (80 %)"}));
    const QString twice = first[1];
    const QString once = first[0];
    auto& missed = Child<QTableView>(*window, "grdMachigai");
    QCOMPARE(Spoken(missed, QAccessible::Name), QString("最初のチェックで間違えた用語"));
    const QStringList read = ReadTable(missed);
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0], QString("用語名 | 内容 | 間違えた回数 | 最後に間違えた日"));
    QCOMPARE(read[1],
             QString(twice + " | " + QString(twice).replace("term", "content") + " | 2 | 2023/11/15"));
    QCOMPARE(read[2], QString(once + " | " + QString(once).replace("term", "content") + " | 1 | 2023/11/14"));

    // Tab goes title box, chart, tests, missed, 記録を消す; Space answers いいえ.
    for (int tab = 0; tab < 4; ++tab) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto& clear = Child<QPushButton>(*window, "cmdKesu");
    QCOMPARE(QApplication::focusWidget(), &clear);
    fixture.messenger.answers = {false};
    QTest::keyClick(&clear, Qt::Key_Space);
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QCOMPARE(fixture.messenger.defaultAnswers, std::vector<Answer>{Answer::kNo});
    QCOMPARE(ReadTable(tests).size(), 3);
    QCOMPARE(Points(chart, 0).size(), 2);

    fixture.messenger.answers = {true};
    QTest::keyClick(&clear, Qt::Key_Return);
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{2});
    QCOMPARE(ReadTable(tests), QStringList{"日時 | 問題数 | 正解 | 最初のチェックで正解"});
    QCOMPARE(ReadTable(missed).size(), 1);
    QCOMPARE(Points(chart, 0), QList<QPointF>{});
    QCOMPARE(Points(chart, 1), QList<QPointF>{});
    QVERIFY(Child<QLabel>(*window, "lblNasi").isVisible());
    QCOMPARE(Spoken(chart, QAccessible::Description), QString("まだ記録がありません"));
    QVERIFY(!clear.isEnabled());
    QCOMPARE(fixture.messenger.messages.size(), std::size_t{0});

    // Escape closes the window.
    QPointer<QWidget> open(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(open.isNull() || !open->isVisible());
  }

  // Before any test: the start leaves the database alone, and the window
  // says there is nothing yet.
  void noHistoryYet() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 5), UiFixture::NumberedTitle("国語", 5)});
    auto main = fixture.OpenMainWindow();
    QTest::qWait(20);  // past the first paint
    QVERIFY(!QFile::exists(fixture.Path(QString::fromUtf8(kHistoryFileName.data()))));

    QWidget* window = OpenFromMenu(*main, "mnuSeiseki", "frmSeiseki");
    QVERIFY(window);
    auto& titles = Child<QComboBox>(*window, "LstTitol");
    QCOMPARE(titles.count(), 2);
    QVERIFY(!titles.isEditable());
    auto& none = Child<QLabel>(*window, "lblNasi");
    QVERIFY(none.isVisible());
    QCOMPARE(none.text(), QString("まだ記録がありません"));
    QCOMPARE(ReadTable(Child<QTableView>(*window, "grdTest")).size(), 1);
    QCOMPARE(ReadTable(Child<QTableView>(*window, "grdMachigai")).size(), 1);
    auto& chart = Child<QChartView>(*window, "chtSeiseki");
    QCOMPARE(Points(chart, 0).size() + Points(chart, 1).size(), 0);
    QVERIFY(!Child<QPushButton>(*window, "cmdKesu").isEnabled());
    QCOMPARE(fixture.messenger.messages.size(), std::size_t{0});
  }

  // Another title picked shows its own tests; a rename elsewhere shows the
  // new name with the same tests.
  void followsThePickAndARename() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 5), UiFixture::NumberedTitle("国語", 5)});
    auto main = fixture.OpenMainWindow();
    Control<QComboBox>(*main, "LstTitol").setEditText("国語");
    RunTest(fixture, *main);
    QWidget* window = OpenActiveFromMenu(*main, "mnuSeiseki", "frmSeiseki");
    QVERIFY(window);
    auto& titles = Child<QComboBox>(*window, "LstTitol");
    auto& tests = Child<QTableView>(*window, "grdTest");
    QCOMPARE(titles.currentText(), QString("国語"));  // the title in use first
    QCOMPARE(ReadTable(tests).size(), 2);
    QTest::keyClick(&titles, Qt::Key_Down);  // the title box has the focus
    QCOMPARE(titles.currentText(), QString("英単語"));
    QCOMPARE(ReadTable(tests).size(), 1);
    QTest::keyClick(&titles, Qt::Key_Up);

    // The rename as タイトル管理 does it, on the catalogue's record of the title.
    Context context{fixture.state,  main->screen(),   fixture.random,
                    fixture.review, &fixture.changes, &fixture.learning};
    const TitleRecord kokugo = TitlesInUseFirst(fixture.state).front();
    QVERIFY(Guarded(main->screen(), [&] { RenameTitle(context, kokugo, "現代文"); }));
    QCOMPARE(titles.currentText(), QString("現代文"));
    QCOMPARE(ReadTable(tests).size(), 2);
  }

  // 出題順 holds ランダム at the start; 覚えていない順 chosen by mouse makes
  // テスト開始 ask first the records missed at their first check before.
  void leastRememberedFirstThroughTheMenu() {
    std::uint64_t seeds = 0;
    UiFixture fixture;
    // Seeds that differ, as the clock's do: a draw the start repeats draws anew.
    fixture.random = RandomSource([&seeds] { return ++seeds; });
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 20)});
    auto main = fixture.OpenMainWindow();
    QAction& random = main->MenuItem("mnuRandom");
    QAction& least = main->MenuItem("mnuOboete");
    QVERIFY(random.isCheckable() && least.isCheckable());
    QVERIFY(random.isChecked());
    QVERIFY(!least.isChecked());
    QCOMPARE(fixture.learning.order, QuestionOrder::kRandom);

    fixture.now = kFirstDay;
    const QStringList first = RunTest(fixture, *main, {19, 20});
    QCOMPARE(first.size(), 20);

    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    ChooseByMouse(*main, "mnuOption", {"mnuJunban", "mnuOboete"});
    QVERIFY(least.isChecked());
    QVERIFY(!random.isChecked());
    QCOMPARE(fixture.learning.order, QuestionOrder::kLeastRemembered);
    fixture.now = kFirstDay + kDay;
    const QStringList ordered = RunTest(fixture, *main);
    QCOMPARE(ordered.size(), 20);
    QCOMPARE(QSet<QString>(ordered.begin(), ordered.begin() + 2),
             QSet<QString>(first.end() - 2, first.end()));
    QCOMPARE(QSet<QString>(ordered.begin(), ordered.end()), QSet<QString>(first.begin(), first.end()));

    ChooseByMouse(*main, "mnuOption", {"mnuJunban", "mnuRandom"});
    QVERIFY(random.isChecked());
    QCOMPARE(fixture.learning.order, QuestionOrder::kRandom);
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::ResultsWindowTest)
#include "test_results_window.moc"
