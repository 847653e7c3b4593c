/*
 * Shows the test history of one title: a chart of two rates per test, a table of the tests and a
 * table of the terms missed most. The title box drives it all: FillTitles fills the box and
 * titles_ together, row for row, and Refresh reads the history of the picked title and rebuilds
 * the chart and both tables from nothing. Refresh runs after a pick, a change of titles, a
 * clearing and each time the window becomes active, so nothing shown is carried over from the read
 * before. FillTitles emits no signal, so whoever calls it must call Refresh next.
 */
#include "ui/results_window.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <optional>

#include "core/history/answer_history.h"
#include "core/history/learning.h"
#include "core/quiz/shared_state.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmSeiseki",
                           .caption = "成績",
                           .left = 600,
                           .top = 1200,
                           .width = 13920,
                           .height = 9840,
                           .background = colour::kDarkGreen};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "タイトル", .left = 240,
                  .top = 270, .width = 1080, .height = 375},
    ControlDesign{.kind = ControlKind::PickList, .name = "LstTitol", .left = 1320, .top = 210, .width = 4575,
                  .height = 405},
    ControlDesign{.kind = ControlKind::Label, .name = "lblNasi", .left = 6240, .top = 270, .width = 7440,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "テスト", .left = 240, .top = 4800,
                  .width = 4095, .height = 375},
    ControlDesign{.kind = ControlKind::Table, .name = "grdTest", .left = 240, .top = 5160, .width = 6600,
                  .height = 3720, .font = {kPGothic, 11.25}},
    ControlDesign{.kind = ControlKind::Label, .name = "Label3", .caption = "最初のチェックで間違えた用語",
                  .left = 7080, .top = 4800, .width = 6600, .height = 375},
    ControlDesign{.kind = ControlKind::Table, .name = "grdMachigai", .left = 7080, .top = 5160, .width = 6600,
                  .height = 3720, .font = {kPGothic, 11.25}},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdKesu", .caption = "記録を消す", .left = 240,
                  .top = 9120, .width = 1935, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdModoru", .caption = "戻る", .left = 12225,
                  .top = 9120, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

// Where the chart stands: between the title box and the tables.
constexpr int kChartLeft = 240;
// In the units of kControls: the title box above ends at 210 + 405 = 615.
constexpr int kChartTop = 780;
// Reaches 240 + 13440 = 13680, the right edge of the right-hand table (7080 + 6600).
constexpr int kChartWidth = 13440;
// Ends at 780 + 3900 = 4680, just above the headings of the tables at 4800.
constexpr int kChartHeight = 3900;

// The limit handed to MostMissed; the table of tests has none.
constexpr int kMostMissed = 20;
constexpr const char* kNoHistory = "まだ記録がありません";

// A count of questions as a whole percent of the test's, rounded as the
// design's end of a test rounds it.
std::int64_t Rate(std::int32_t count, std::int32_t of) {
  // Widened to 64 bits before the multiplication: times 100, a 32-bit count would overflow from
  // about 21.5 million. A half goes to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is
  // 37.5 and gives 38.
  return DivideRoundHalfEven(std::int64_t{count} * 100, of);
}

// Gives the number alone; callers add the " %".
QString Percent(std::int32_t count, std::int32_t of) { return ToQString(PlainNumber(Rate(count, of))); }

// Shown in local time. The format is Qt's, where MM is the month and mm the minutes.
QString When(std::time_t when, const char* format) {
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(when)).toString(QString::fromUtf8(format));
}

// "9 (45 %)"; nothing for a test that did not end.
QString CountAndRate(const std::optional<std::int32_t>& count, std::int32_t of) {
  // No count is not the same as a count of zero: an ended test with nothing right out of 20 still
  // shows "0 (0 %)".
  if (!count) return {};
  return ToQString(PlainNumber(*count)) + " (" + Percent(*count, of) + " %)";
}

// The headings also set the number of columns, so the cells given to AddRow must come in the same
// order.
std::unique_ptr<QStandardItemModel> Rows(std::initializer_list<const char*> headings) {
  auto model = std::make_unique<QStandardItemModel>();
  QStringList texts;
  for (const char* heading : headings) texts << QString::fromUtf8(heading);
  model->setHorizontalHeaderLabels(texts);
  return model;
}

void AddRow(QStandardItemModel& model, const QStringList& cells) {
  QList<QStandardItem*> row;
  for (const QString& cell : cells) {
    // The model owns the items once the row is appended, and deletes them when Refresh removes the
    // rows.
    auto* item = new QStandardItem(cell);
    // Items are editable by default, and an edit here would change only the cell, not the history.
    item->setEditable(false);
    row << item;
  }
  model.appendRow(row);
}

// What a screen reader says of the chart: how many tests, and the rates of
// the first and the last.
QString ChartDescription(const std::vector<TestResult>& tests) {
  // Holds pointers into tests, which outlives them here. The condition is the one Refresh uses for
  // its points, so the description speaks of the tests that are drawn.
  std::vector<const TestResult*> ended;
  for (const TestResult& test : tests)
    if (test.right && test.firstRight && test.questionCount > 0) ended.push_back(&test);
  if (ended.empty()) return QString::fromUtf8(kNoHistory);
  const TestResult& first = *ended.front();
  const TestResult& last = *ended.back();
  // Takes a pointer to a member, so that one lambda serves both rates. It reads the optional
  // unchecked, which holds because ended has only tests with both counts. Rates of 45 and then 80
  // give "45 % から 80 %"; a single test gives just "45 %".
  const auto range = [&](auto member) {
    const QString from = Percent(*(first.*member), first.questionCount) + " %";
    if (ended.size() == 1) return from;
    return from + QString::fromUtf8(" から ") + Percent(*(last.*member), last.questionCount) + " %";
  };
  return ToQString(PlainNumber(static_cast<std::int64_t>(ended.size()))) +
         QString::fromUtf8(" 回のテスト。正解率は ") + range(&TestResult::right) +
         QString::fromUtf8("、最初のチェックで正解は ") + range(&TestResult::firstRight);
}

}  // namespace

ResultsWindow::Controls ResultsWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  // Filled by position. The two tables share a type, as do the two buttons, so a swapped pair
  // would compile and bind the wrong controls.
  return {Child<QComboBox>(window, "LstTitol"),  Child<QLabel>(window, "lblNasi"),
          Child<QTableView>(window, "grdTest"),  Child<QTableView>(window, "grdMachigai"),
          Child<QPushButton>(window, "cmdKesu"), Child<QPushButton>(window, "cmdModoru")};
}

ResultsWindow::ResultsWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      controls_(BuildControls(*this)),
      testRows_(Rows({"日時", "問題数", "正解", "最初のチェックで正解"})),
      missedRows_(Rows({"用語名", "内容", "間違えた回数", "最後に間違えた日"})) {
  Child<QLabel>(*this, "Label1").setBuddy(&controls_.titles);
  // Must come before the tab order below, which needs chartView_.
  BuildChart();
  const std::array<std::pair<QTableView*, QStandardItemModel*>, 2> tables{
      {{&controls_.tests, testRows_.get()}, {&controls_.missed, missedRows_.get()}}};
  for (auto [table, rows] : tables) {
    // The view does not take ownership of its model; the window keeps both.
    table->setModel(rows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  }
  controls_.tests.setAccessibleName(QString::fromUtf8("テストの一覧"));
  controls_.missed.setAccessibleName(QString::fromUtf8("最初のチェックで間違えた用語"));
  controls_.none.setText(QString::fromUtf8(kNoHistory));
  // Each call starts from the widget the last one ended with, which makes one chain from the title
  // box to 戻る. Without it the chart, made after the form's controls, would come last.
  setTabOrder(&controls_.titles, chartView_);
  setTabOrder(chartView_, &controls_.tests);
  setTabOrder(&controls_.tests, &controls_.missed);
  setTabOrder(&controls_.missed, &controls_.clear);
  setTabOrder(&controls_.clear, &controls_.back);

  connect(&controls_.titles, &QComboBox::currentIndexChanged, this, &ResultsWindow::Refresh);
  connect(&controls_.clear, &QPushButton::clicked, this, &ResultsWindow::Clear);
  connect(&controls_.back, &QPushButton::clicked, this, &QWidget::close);
  // A title renamed or deleted: the list again, the picked title kept by its number.
  context_.notices.Subscribe(*this, [this](const DataChange& change) {
    // A change to records alone leaves the list of titles as it is.
    if (change.of == DataChange::Of::kRecords) return;
    FillTitles();
    Refresh();
  });
}

ResultsWindow::~ResultsWindow() = default;

// The order matters: a series can be attached to an axis only once both have been added to the
// chart.
void ResultsWindow::BuildChart() {
  auto* chart = new QChart;
  rates_ = new QLineSeries(chart);
  rates_->setName(QString::fromUtf8("正解率"));
  firstRates_ = new QLineSeries(chart);
  firstRates_->setName(QString::fromUtf8("最初のチェックで正解"));
  chart->addSeries(rates_);
  chart->addSeries(firstRates_);
  auto* tests = new QValueAxis(chart);
  // Ticks follow the anchor and interval that Refresh sets; with the fixed type those two would
  // have no effect.
  tests->setTickType(QValueAxis::TicksDynamic);
  tests->setTitleText(QString::fromUtf8("テスト"));
  tests->setLabelFormat(QStringLiteral("%d"));
  auto* rate = new QValueAxis(chart);
  // Set once and never fitted to the data, so the height of a point means the same for every
  // title.
  rate->setRange(0, 100);
  // The format is printf's, so the doubled sign prints one: "50 %".
  rate->setLabelFormat(QStringLiteral("%d %%"));
  chart->addAxis(tests, Qt::AlignBottom);
  chart->addAxis(rate, Qt::AlignLeft);
  for (QLineSeries* series : {rates_, firstRates_}) {
    // A title with a single test has one point and no line to show it by.
    series->setPointsVisible(true);
    series->attachAxis(tests);
    series->attachAxis(rate);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  chartView_ = new QChartView(chart, this);  // owns the chart
  chartView_->setObjectName(QStringLiteral("chtSeiseki"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  // Reached by Tab, so that its description can be read out, but a click does not give it the
  // focus.
  chartView_->setFocusPolicy(Qt::TabFocus);
  chartView_->setAccessibleName(QString::fromUtf8("成績のグラフ"));
  // The chart is not in kControls, so its place is converted to pixels here.
  chartView_->setGeometry(TwipsToPixels(kChartLeft), TwipsToPixels(kChartTop), TwipsToPixels(kChartWidth),
                          TwipsToPixels(kChartHeight));
}

bool ResultsWindow::RunOpeningSteps() {
  FillTitles();
  if (titles_.empty()) {
    // Told through the main screen, as this window is not shown in that case.
    context_.mainScreen.ShowMessage(kNoTitlesMessage, kMessageTitle);
    return false;
  }
  // Before show(), so that the window appears already filled.
  Refresh();
  show();
  controls_.titles.setFocus();
  return true;
}

void ResultsWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends this event both when the window becomes active and when it stops being so; only the
  // first calls for a new read.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Refresh();
}

void ResultsWindow::keyPressEvent(QKeyEvent* event) {
  if (!PressFocusedButtonOnEnter(*this, *event)) QWidget::keyPressEvent(event);
}

void ResultsWindow::FillTitles() {
  const TitleRecord* picked = PickedTitle();
  // The number is copied because picked points into titles_, which the next step replaces.
  const std::optional<std::string> number = picked ? std::optional(picked->number) : std::nullopt;
  context_.Perform([&](Context& context) { titles_ = TitlesInUseFirst(context.state); });
  QStringList names;
  // The first title is the fallback when nothing was picked or the picked title is gone.
  int keep = 0;
  for (const TitleRecord& title : titles_) {
    // The size before the name is added is the row this title gets, so the pick follows its title
    // when the order changes.
    if (number && title.number == *number) keep = static_cast<int>(names.size());
    names << ToQString(WithoutTrailingBlanks(title.title));
  }
  // Without this, emptying and refilling the box would each set off Refresh, with the pick not yet
  // restored.
  const QSignalBlocker quiet(controls_.titles);  // one read, by the caller
  controls_.titles.clear();
  controls_.titles.addItems(names);
  controls_.titles.setCurrentIndex(names.isEmpty() ? -1 : keep);
}

void ResultsWindow::Refresh() {
  // Both lists start empty and stay so when there is no title or no history to read, which then
  // clears the tables and the chart below.
  std::vector<TestResult> tests;
  std::vector<MissedRecord> missed;
  if (const TitleRecord* title = PickedTitle(); title != nullptr && context_.learning != nullptr) {
    // Trimmed as the names in the box are, so the history is looked up without the title's
    // trailing blanks.
    const std::string key(WithoutTrailingBlanks(title->title));
    context_.Perform([&](Context& context) {
      tests = context.learning->history.TestsOf(key);
      missed = context.learning->history.MostMissed(key, kMostMissed);
      ShowHistoryNotice(context);
    });
  }

  testRows_->removeRows(0, testRows_->rowCount());
  rates_->clear();
  firstRates_->clear();
  int number = 0;
  for (const TestResult& test : tests) {
    // Counts every test, also one that did not end, so the chart's numbers match the table's rows:
    // when the second of three did not end, the points stand at 1 and 3.
    ++number;
    AddRow(*testRows_,
           {When(test.started, "yyyy/MM/dd HH:mm"), ToQString(PlainNumber(test.questionCount)),
            CountAndRate(test.right, test.questionCount), CountAndRate(test.firstRight, test.questionCount)});
    // Such a test keeps its row above but gets no point on either line.
    if (!test.right || !test.firstRight || test.questionCount <= 0) continue;
    rates_->append(number, static_cast<qreal>(Rate(*test.right, test.questionCount)));
    firstRates_->append(number, static_cast<qreal>(Rate(*test.firstRight, test.questionCount)));
  }
  missedRows_->removeRows(0, missedRows_->rowCount());
  for (const MissedRecord& record : missed) {
    AddRow(*missedRows_, {ToQString(record.record.term), ToQString(record.record.content),
                          ToQString(PlainNumber(record.misses)), When(record.lastMissed, "yyyy/MM/dd")});
  }
  // The tests by number, a tick on whole numbers only, ten at most.
  auto* axis = qobject_cast<QValueAxis*>(chartView_->chart()->axes(Qt::Horizontal).value(0));
  const int count = static_cast<int>(tests.size());
  // Never a range of no width: no test or one gives 0 to 2, which puts a single point in the
  // middle, and five give 1 to 5.
  axis->setRange(count > 1 ? 1 : 0, std::max(count, 2));
  // Ticks are counted from the first test, so they fall on test numbers.
  axis->setTickAnchor(1);
  // A tenth of the count, rounded up: 10 tests give 1, 11 give 2 and 25 give 3, with ticks at 1, 4
  // and so on to 25. With no tests the division gives 0, and max keeps the interval at 1.
  axis->setTickInterval(std::max(1, (count + 9) / 10));
  chartView_->setAccessibleDescription(ChartDescription(tests));

  // A test that did not end counts here too, so it can also be cleared.
  const bool any = !tests.empty();
  controls_.none.setVisible(!any);
  controls_.clear.setEnabled(any);
}

void ResultsWindow::Clear() {
  const TitleRecord* title = PickedTitle();
  if (title == nullptr) return;
  // A copy, because a change notice during the step could refill titles_ and leave title pointing
  // at nothing.
  const std::string name = title->title;
  context_.Perform([&](Context& context) { ClearTitleHistory(context, name); });
  // Reads the history again instead of emptying the tables, so if the clearing did not go through,
  // the rows are still there.
  Refresh();
  // The button is off once nothing is left: the focus goes to the title box.
  if (!controls_.clear.isEnabled()) controls_.titles.setFocus();
}

// The pointer goes into titles_ and is good only until FillTitles runs again. An empty box has
// index -1 and gives null, as does a row past the end of the list.
const TitleRecord* ResultsWindow::PickedTitle() const {
  const int picked = controls_.titles.currentIndex();
  return picked < 0 || picked >= static_cast<int>(titles_.size())
             ? nullptr
             : &titles_[static_cast<std::size_t>(picked)];
}

}  // namespace pokopen
