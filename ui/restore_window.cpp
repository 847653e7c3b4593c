#include "ui/restore_window.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <array>

#include "core/maintenance/restore.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmBackup",
                           .caption = "バックアップから戻す",
                           .left = 600,
                           .top = 1200,
                           .width = 12600,
                           .height = 6600,
                           .background = colour::kOlive};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Table, .name = "grdBackup", .left = 240, .top = 240, .width = 12120,
                  .height = 5040, .font = {kPGothic, 11.25}},
    ControlDesign{.kind = ControlKind::Label, .name = "lblState", .left = 240, .top = 5640, .width = 8760,
                  .height = 375, .font = {kPGothic, 11.25}},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdModosu", .caption = "戻す", .left = 9240,
                  .top = 5580, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdTojiru", .caption = "閉じる", .left = 10905,
                  .top = 5580, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

constexpr std::array<int, 3> kColumnWidths{2900, 3600, 2400};  // 日時, 操作, タイトル; 状態 takes the rest

std::string StateOf(const Backup& backup) {
  return backup.problem.empty() ? "" : "戻せません: " + backup.problem;
}

// The time a backup was made; one without a readable manifest has its
// folder's name, "20270104-103015-1", which tells it too.
std::string WhenOf(const Backup& backup) {
  if (!backup.when.empty()) return backup.when;
  const std::string& f = backup.folder;
  const bool named = f.size() > 16 && f[8] == '-' && f[15] == '-' &&
                     std::all_of(f.begin(), f.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }) &&
                     std::all_of(f.begin() + 9, f.begin() + 15, [](char c) { return c >= '0' && c <= '9'; });
  if (!named) return f;
  return f.substr(0, 4) + "-" + f.substr(4, 2) + "-" + f.substr(6, 2) + " " + f.substr(9, 2) + ":" +
         f.substr(11, 2) + ":" + f.substr(13, 2);
}

QList<QStandardItem*> RowOf(const Backup& backup) {
  std::string titles;
  for (const std::string& title : backup.titles) titles += (titles.empty() ? "" : "、") + title;
  QList<QStandardItem*> row;
  for (const std::string& text : {WhenOf(backup), backup.operation, titles, StateOf(backup)}) {
    auto* cell = new QStandardItem(ToQString(text));
    cell->setToolTip(cell->text());  // the whole text of a cell too narrow for it
    row.append(cell);
  }
  return row;
}

}  // namespace

RestoreWindow::Controls RestoreWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QTableView>(window, "grdBackup"), Child<QLabel>(window, "lblState"),
          Child<QPushButton>(window, "cmdModosu")};
}

RestoreWindow::RestoreWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      controls_(BuildControls(*this)),
      model_(std::make_unique<QStandardItemModel>(0, 4)) {
  model_->setHorizontalHeaderLabels({QString::fromUtf8("日時"), QString::fromUtf8("操作"),
                                     QString::fromUtf8("タイトル"), QString::fromUtf8("状態")});
  QTableView& table = controls_.table;
  table.setModel(model_.get());
  table.setSelectionMode(QAbstractItemView::SingleSelection);
  table.setAccessibleName(QString::fromUtf8("バックアップの一覧"));
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
  for (std::size_t column = 0; column < kColumnWidths.size(); ++column) {
    table.setColumnWidth(static_cast<int>(column), TwipsToPixels(kColumnWidths[column]));
  }
  connect(table.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &RestoreWindow::OfferRestore);
  connect(&controls_.restore, &QPushButton::clicked, this, &RestoreWindow::RestoreSelected);
  connect(&Child<QPushButton>(*this, "cmdTojiru"), &QPushButton::clicked, this, &QWidget::close);
  // Enter on the table restores the backup of its row, as 戻す does.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* restore = new QShortcut(key, &table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(restore, &QShortcut::activated, this, [this] {
      if (controls_.restore.isEnabled()) RestoreSelected();
    });
  }
  // Every change made a backup, a restore among them.
  context_.notices.Subscribe(*this, [this](const DataChange&) { Reload(); });
}

RestoreWindow::~RestoreWindow() = default;

bool RestoreWindow::RunOpeningSteps() {
  Reload();
  show();
  controls_.table.setFocus();
  return true;
}

bool RestoreWindow::event(QEvent* event) {
  // A backup copied in or removed by hand meanwhile shows when the window is back in front.
  if (event->type() == QEvent::WindowActivate) Reload();
  return QWidget::event(event);
}

void RestoreWindow::keyPressEvent(QKeyEvent* event) {
  if (!PressFocusedButtonOnEnter(*this, *event)) QWidget::keyPressEvent(event);
}

void RestoreWindow::Reload() {
  const Backup* selected = Selected();
  const std::string folder = selected ? selected->folder : std::string();
  std::vector<Backup> backups;
  // A list that cannot be read shows no rows rather than rows it may not hold.
  context_.Perform([&](Context&) { backups = ListRestorableBackups(); });
  backups_ = std::move(backups);
  model_->removeRows(0, model_->rowCount());
  int row = 0;
  for (std::size_t n = 0; n < backups_.size(); ++n) {
    model_->appendRow(RowOf(backups_[n]));
    if (backups_[n].folder == folder) row = static_cast<int>(n);
  }
  if (!backups_.empty()) {
    controls_.table.setCurrentIndex(model_->index(row, 0));
    controls_.table.selectRow(row);
  }
  OfferRestore();
}

const Backup* RestoreWindow::Selected() const {
  const QModelIndex current = controls_.table.currentIndex();
  if (!current.isValid() || static_cast<std::size_t>(current.row()) >= backups_.size()) return nullptr;
  return &backups_[static_cast<std::size_t>(current.row())];
}

void RestoreWindow::OfferRestore() {
  const Backup* selected = Selected();
  controls_.restore.setEnabled(selected != nullptr && selected->problem.empty());
  // Below the table, in full: that there is nothing to list, or why the selected one cannot be restored.
  if (backups_.empty()) {
    controls_.state.setText(QString::fromUtf8("バックアップはまだありません"));
  } else {
    controls_.state.setText(selected ? ToQString(StateOf(*selected)) : QString());
  }
}

void RestoreWindow::RestoreSelected() {
  const Backup* selected = Selected();
  if (selected == nullptr || !selected->problem.empty()) return;
  const std::string folder = selected->folder;
  const bool restored = context_.Perform([&](Context& context) { return RestoreBackup(context, folder); });
  Reload();
  // The backup of the files as they were before the restore is new at the top.
  if (restored && !backups_.empty()) {
    controls_.table.setCurrentIndex(model_->index(0, 0));
    controls_.table.selectRow(0);
    OfferRestore();
  }
  controls_.table.setFocus();
}

}  // namespace pokopen
