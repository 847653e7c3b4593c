#include "ui/record_list_window.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <algorithm>
#include <array>
#include <optional>

#include "core/maintenance/record_list.h"
#include "core/quiz/shared_state.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/window_undo.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmItiran",
                           .caption = "一覧",
                           .left = 600,
                           .top = 1200,
                           .width = 9600,
                           .height = 7560,
                           .background = colour::kOlive};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "タイトル", .left = 240,
                  .top = 270, .width = 1080, .height = 375},
    ControlDesign{.kind = ControlKind::PickList, .name = "LstTitol", .left = 1320, .top = 210, .width = 4575,
                  .height = 405},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "検索", .left = 240, .top = 810,
                  .width = 1080, .height = 375},
    ControlDesign{.kind = ControlKind::TextBox, .name = "txtKensaku", .left = 1320, .top = 750, .width = 4575,
                  .height = 405},
    ControlDesign{.kind = ControlKind::Table, .name = "grdItiran", .left = 240, .top = 1320, .width = 9120,
                  .height = 5040, .font = {kPGothic, 11.25}},
    ControlDesign{.kind = ControlKind::Label, .name = "lblKensu", .left = 240, .top = 6600, .width = 4200,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdSakujo", .caption = "削除", .left = 6240,
                  .top = 6540, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdModoru", .caption = "戻る", .left = 7905,
                  .top = 6540, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

constexpr int kNumberColumnWidth = 1080;
constexpr int kTermColumnWidth = 3900;

}  // namespace

// The records of one term file as rows: number, term and content, the
// blanks that fill the fields left out. Only the rows a search holds show.
class RecordTableModel final : public QAbstractTableModel {
 public:
  void SetRecords(ListedRecords listed) {
    records_ = std::move(listed.records);
    search_.emplace(std::move(listed.search));
  }

  void ShowMatching(std::string_view text) {
    beginResetModel();
    rows_ = search_ ? search_->Matching(text) : std::vector<std::int32_t>{};
    endResetModel();
  }

  int RecordCount() const { return static_cast<int>(records_.size()); }

  // The record number (counting from 1) a row shows.
  std::int32_t PositionOf(int row) const { return rows_[static_cast<std::size_t>(row)] + 1; }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const std::int32_t at = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
      case 0:  // as text: a number would be shown in the locale's digit groups
        return ToQString(PlainNumber(at + 1));
      case 1:
        return ToQString(records_.Term(static_cast<std::size_t>(at)));
      default:
        return ToQString(records_.Content(static_cast<std::size_t>(at)));
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const std::array<QString, 3> kHeadings{QString::fromUtf8("番号"), QString::fromUtf8("用語名"),
                                                  QString::fromUtf8("内容")};
    return kHeadings[static_cast<std::size_t>(section)];
  }

 private:
  TermList records_;
  std::optional<RecordSearch> search_;
  std::vector<std::int32_t> rows_;  // record indices, in file order
};

RecordListWindow::Controls RecordListWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QComboBox>(window, "LstTitol"), Child<QLineEdit>(window, "txtKensaku"),
          Child<QTableView>(window, "grdItiran"), Child<QLabel>(window, "lblKensu")};
}

RecordListWindow::RecordListWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      controls_(BuildControls(*this)),
      model_(std::make_unique<RecordTableModel>()) {
  Child<QLabel>(*this, "Label1").setBuddy(&controls_.titles);
  Child<QLabel>(*this, "Label2").setBuddy(&controls_.search);
  QTableView& table = controls_.table;
  table.setModel(model_.get());
  table.setAccessibleName(QString::fromUtf8("レコードの一覧"));
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
  table.setColumnWidth(0, TwipsToPixels(kNumberColumnWidth));
  table.setColumnWidth(1, TwipsToPixels(kTermColumnWidth));
  connect(&controls_.titles, &QComboBox::currentIndexChanged, this, &RecordListWindow::Reload);
  connect(&controls_.search, &QLineEdit::textChanged, this, &RecordListWindow::Filter);
  // Enter in the search box goes on to the first row shown, ready for the keys.
  connect(&controls_.search, &QLineEdit::returnPressed, this, [this] {
    QTableView& rows = controls_.table;
    if (model_->rowCount(QModelIndex()) == 0) return;
    rows.setFocus();
    rows.setCurrentIndex(model_->index(0, 0));
    rows.selectRow(0);
  });
  connect(&table, &QTableView::doubleClicked, this, &RecordListWindow::OpenRecord);
  connect(&Child<QPushButton>(*this, "cmdSakujo"), &QPushButton::clicked, this,
          &RecordListWindow::DeleteSelected);
  connect(&Child<QPushButton>(*this, "cmdModoru"), &QPushButton::clicked, this, &QWidget::close);
  // Keys of the table's own: Enter opens the record, Delete removes the rows selected.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* open = new QShortcut(key, &table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(open, &QShortcut::activated, this, [this] { OpenRecord(controls_.table.currentIndex()); });
  }
  auto* remove = new QShortcut(Qt::Key_Delete, &table, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &RecordListWindow::DeleteSelected);
  // Ctrl+Z: 元に戻す, the last change of this run taken back.
  AddUndoShortcut(*this, context_);
  // Titles changed elsewhere may have changed their numbers and names, so the
  // list starts again from the title in use; records changed are read again
  // now when the window is in front, else when it comes to the front.
  context_.notices.Subscribe(*this, [this](const DataChange& change) {
    const TitleRecord* title = PickedTitle();
    const bool catalogue = change.of != DataChange::Of::kRecords;
    if (catalogue) FillTitles();
    if (!catalogue && (title == nullptr || TermFileNameOf(*title) != change.termFileName)) return;
    upToDate_ = false;
    if (isActiveWindow() && !reading_) Reload();
  });
}

RecordListWindow::~RecordListWindow() = default;

bool RecordListWindow::RunOpeningSteps() {
  FillTitles();
  if (titles_.empty()) {
    context_.mainScreen.ShowMessage(kNoTitlesMessage, kMessageTitle);
    return false;
  }
  show();  // first, so that the progress of a long read shows over it
  if (!Reload()) return false;
  controls_.search.setFocus();
  return true;
}

void RecordListWindow::keyPressEvent(QKeyEvent* event) {
  if (!PressFocusedButtonOnEnter(*this, *event)) QWidget::keyPressEvent(event);
}

void RecordListWindow::FillTitles() {
  context_.Perform([&](Context& context) { titles_ = TitlesInUseFirst(context.state); });
  QStringList names;
  for (const TitleRecord& title : titles_) names << ToQString(WithoutTrailingBlanks(title.title));
  const QSignalBlocker quiet(controls_.titles);  // one read, by the caller, not one per entry
  controls_.titles.clear();
  controls_.titles.addItems(names);
}

bool RecordListWindow::event(QEvent* event) {
  // Back from elsewhere, where the file may have changed meanwhile, the
  // window reads it again; not back from a dialog of its own read (its
  // progress, a message), nor during a read, whose progress lets events in,
  // nor at the activation that follows its opening.
  if (event->type() == QEvent::WindowDeactivate && !reading_) upToDate_ = false;
  if (event->type() == QEvent::WindowActivate && !upToDate_ && !reading_) Reload();
  return QWidget::event(event);
}

bool RecordListWindow::Reload() {
  const TitleRecord* title = PickedTitle();
  if (title == nullptr) {  // every title deleted meanwhile: no rows
    model_->SetRecords(ListedRecords{});
    Filter();
    return true;
  }
  ListedRecords records;
  bool cancelled = false;
  reading_ = true;
  const bool read = context_.Perform([&](Context&) {
    const std::optional<std::string> termFile = TermFileNameOf(*title);
    if (!termFile) return;
    ProgressDialog progress(*this, QString::fromUtf8("一覧を読み込んでいます"), ProgressUnit::Records);
    try {
      records = ReadListedRecords(*termFile, progress);
    } catch (const Cancelled&) {
      cancelled = true;
      throw;
    }
  });
  reading_ = false;
  upToDate_ = true;
  // A file that cannot be read shows no rows rather than rows it may not hold.
  model_->SetRecords(read ? std::move(records) : ListedRecords{});
  Filter();
  return !cancelled;
}

const TitleRecord* RecordListWindow::PickedTitle() const {
  const int picked = controls_.titles.currentIndex();
  return picked < 0 ? nullptr : &titles_[static_cast<std::size_t>(picked)];
}

void RecordListWindow::OpenRecord(const QModelIndex& row) {
  const TitleRecord* title = PickedTitle();
  if (title == nullptr || !row.isValid()) return;
  context_.showRecord(title->title, model_->PositionOf(row.row()));
}

void RecordListWindow::DeleteSelected() {
  const TitleRecord* title = PickedTitle();
  if (title == nullptr) return;
  QTableView& table = controls_.table;
  std::vector<std::int32_t> positions;
  int firstRow = model_->rowCount(QModelIndex());
  for (const QModelIndex& row : table.selectionModel()->selectedRows()) {
    positions.push_back(model_->PositionOf(row.row()));
    firstRow = std::min(firstRow, row.row());
  }
  if (positions.empty()) {
    context_.mainScreen.ShowMessage("削除するレコードを一覧から選んで下さい", kMessageTitle);
    return;
  }
  std::int32_t removed = 0;
  upToDate_ = false;
  const bool answered =
      context_.Perform([&](Context& context) { removed = DeleteListedRecords(context, *title, positions); });
  table.setFocus();
  // いいえ changed nothing: the rows and the selection stay as they are.
  if (answered && removed == 0) {
    upToDate_ = true;
    return;
  }
  // What the file holds now, whether the deletion went through or not: read
  // by the notice of the deletion, or here.
  if (!upToDate_) Reload();
  // The row now where the first deleted one stood, so the next Delete acts on what is seen.
  const int rows = model_->rowCount(QModelIndex());
  if (rows == 0) return;
  const int row = std::min(firstRow, rows - 1);
  table.setCurrentIndex(model_->index(row, 0));
  table.selectRow(row);
}

void RecordListWindow::Filter() {
  model_->ShowMatching(ToUtf8(controls_.search.text()));
  controls_.shownCount.setText(ToQString(PlainNumber(model_->RecordCount()) + " 件中 " +
                                         PlainNumber(model_->rowCount(QModelIndex())) + " 件"));
}

}  // namespace pokopen
