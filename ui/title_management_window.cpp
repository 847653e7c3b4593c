/*
 * Lists the catalogue's titles in a table and renames or deletes the selected one. TitleTableModel
 * holds a snapshot of the list, which Reload replaces as a whole at opening, on activation, on a
 * notice of changed data and after an attempted rename or delete. Making a row current copies its
 * name into the text box; Rename and Delete fetch the row's record through Selected and pass it to
 * the core operation inside Perform. Since a reload makes the row current again, it also
 * overwrites the text box, which Rename has to allow for.
 */
#include "ui/title_management_window.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <algorithm>
#include <array>
#include <vector>

#include "core/maintenance/title_management.h"
#include "core/quiz/design_colours.h"
#include "core/quiz/shared_state.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmTitleKanri",
                           .caption = "タイトル管理",
                           .left = 900,
                           .top = 1500,
                           .width = 8400,
                           .height = 6720,
                           .background = colour::kOlive};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "タイトル一覧", .left = 240,
                  .top = 240, .width = 3000, .height = 375},
    ControlDesign{.kind = ControlKind::Table, .name = "grdTitle", .left = 240, .top = 660,
                  .width = 7920, .height = 3660, .font = {kPGothic, 11.25}},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "新しいタイトル名", .left = 240,
                  .top = 4560, .width = 2280, .height = 375},
    ControlDesign{.kind = ControlKind::TextBox, .name = "txtTatol", .left = 2520, .top = 4500,
                  .width = 5640, .height = 420},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdHenkou", .caption = "名前変更", .left = 240,
                  .top = 5640, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdSakujo", .caption = "削除", .left = 1920,
                  .top = 5640, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdModoru", .caption = "戻る", .left = 6705,
                  .top = 5640, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

constexpr int kNumberColumnWidth = 900;
// Both widths are in twips, 1440 to the inch: 900 and 5100 come to 60 and 340 pixels at 96 dots
// per inch. Of the table's 7920 that leaves at most 1920 for the record counts, the row header and
// a scroll bar.
constexpr int kTitleColumnWidth = 5100;

}  // namespace

// The titles as rows: number, title (without its filling blanks), records.
class TitleTableModel final : public QAbstractTableModel {
 public:
  // The reset makes the attached view drop its current index and selection, so the caller has to
  // set them again afterwards, as Reload does.
  void SetTitles(std::vector<ListedTitle> titles) {
    beginResetModel();
    titles_ = std::move(titles);
    endResetModel();
  }

  // The row must be one the model holds; it is not checked. The reference is good only until the
  // next SetTitles, so Selected hands out a copy.
  const TitleRecord& RecordOf(int row) const { return titles_[static_cast<std::size_t>(row)].record; }

  // Qt asks for the children of a cell through a valid parent; a flat table has none, hence 0.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const ListedTitle& title = titles_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return ToQString(title.record.number);
      case 1:
        return ToQString(WithoutTrailingBlanks(title.record.title));
      default:  // as text: a number would be shown in the locale's digit groups
        return ToQString(PlainNumber(title.recordCount));
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Built once, at the first call. The headings must stay as many as columnCount gives, because
    // the section is used as an index without a check.
    static const std::array<QString, 3> kHeadings{QString::fromUtf8("番号"), QString::fromUtf8("タイトル名"),
                                                  QString::fromUtf8("レコード数")};
    return kHeadings[static_cast<std::size_t>(section)];
  }

 private:
  std::vector<ListedTitle> titles_;
};

TitleManagementWindow::Controls TitleManagementWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QTableView>(window, "grdTitle"), Child<QLineEdit>(window, "txtTatol")};
}

TitleManagementWindow::TitleManagementWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      controls_(BuildControls(*this)),
      model_(std::make_unique<TitleTableModel>()) {
  QTableView& table = controls_.table;
  Child<QLabel>(*this, "Label1").setBuddy(&table);
  Child<QLabel>(*this, "Label2").setBuddy(&controls_.name);
  // The model comes first: setModel gives the table a new selection model, which the connection
  // below needs, and the columns whose widths are set exist only from here on.
  table.setModel(model_.get());
  table.setSelectionMode(QAbstractItemView::SingleSelection);
  table.setAccessibleName(QString::fromUtf8("タイトル一覧"));
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
  table.setColumnWidth(0, TwipsToPixels(kNumberColumnWidth));
  table.setColumnWidth(1, TwipsToPixels(kTitleColumnWidth));
  // The selected title's name goes to the text box, to be edited there.
  connect(table.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // With no current row, the text box keeps what it holds.
            if (current.isValid()) {
              controls_.name.setText(ToQString(WithoutTrailingBlanks(model_->RecordOf(current.row()).title)));
            }
          });
  auto& rename = Child<QPushButton>(*this, "cmdHenkou");
  SetDefaultButton(*this, rename);
  connect(&rename, &QPushButton::clicked, this, &TitleManagementWindow::Rename);
  connect(&Child<QPushButton>(*this, "cmdSakujo"), &QPushButton::clicked, this,
          &TitleManagementWindow::Delete);
  connect(&Child<QPushButton>(*this, "cmdModoru"), &QPushButton::clicked, this, &QWidget::close);
  // WidgetShortcut limits the key to the table having the focus, so Delete in the name box still
  // erases a character.
  auto* remove = new QShortcut(Qt::Key_Delete, &table, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &TitleManagementWindow::Delete);
  // Enter on the table goes on to the name box (where Enter renames), ahead
  // of the window's default button.
  table.installEventFilter(this);
  // The kind of change is not looked at: any notice reads the whole list again.
  context_.notices.Subscribe(*this, [this](const DataChange&) { Reload(); });
}

// Defined here because the header only declares TitleTableModel, and unique_ptr needs the complete
// type to delete it.
TitleManagementWindow::~TitleManagementWindow() = default;

bool TitleManagementWindow::RunOpeningSteps() {
  Reload();
  // This is settled before show(): on false, WindowSlot deletes the window without it having
  // appeared.
  if (model_->rowCount(QModelIndex()) == 0) {
    context_.mainScreen.ShowMessage(kNoTitlesMessage, kMessageTitle);
    return false;
  }
  Select(0);
  show();
  controls_.table.setFocus();
  return true;
}

bool TitleManagementWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
  if (watched != &controls_.table || !key) return QWidget::eventFilter(watched, event);
  // The cast holds because only the two key event types get past the check above.
  const int pressed = static_cast<QKeyEvent*>(event)->key();
  if (pressed != Qt::Key_Return && pressed != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
  // The override keeps the key from the window's shortcut; the press moves on.
  event->accept();
  if (event->type() == QEvent::KeyPress) {
    controls_.name.setFocus();
    controls_.name.selectAll();
  }
  // The table never sees the press, so it cannot act on Enter itself.
  return true;
}

bool TitleManagementWindow::event(QEvent* event) {
  // Back from another window, which may have created a title or changed records.
  if (event->type() == QEvent::WindowActivate) Reload();
  return QWidget::event(event);
}

void TitleManagementWindow::Reload() {
  // Read before SetTitles, whose reset clears the current index. It is -1 when no row is current,
  // as at opening.
  const int selected = controls_.table.currentIndex().row();
  std::vector<ListedTitle> titles;
  // If a UserError stops the reading, the vector is still empty and the table ends up without
  // rows.
  context_.Perform([&](Context&) { titles = ListTitlesWithCounts(); });
  model_->SetTitles(std::move(titles));
  // With five titles and row 4 current, deleting that title leaves four, and min(4, 3) selects the
  // new last row. For an empty list the result is -1, which Select ignores.
  if (selected >= 0) Select(std::min(selected, model_->rowCount(QModelIndex()) - 1));
}

void TitleManagementWindow::Select(int row) {
  if (row < 0) return;
  // Moving the current index is what sends the name to the text box; selectRow then asks for the
  // whole row, which Selected tests for.
  controls_.table.setCurrentIndex(model_->index(row, 0));
  controls_.table.selectRow(row);
}

std::optional<TitleRecord> TitleManagementWindow::Selected() {
  const QModelIndex current = controls_.table.currentIndex();
  // In Qt the current cell and the selection are separate, so a row can be current without being
  // selected; both are required before a title is changed.
  if (!current.isValid() || !controls_.table.selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    context_.mainScreen.ShowMessage("タイトルを一覧から選んで下さい", kMessageTitle);
    controls_.table.setFocus();
    return std::nullopt;
  }
  return model_->RecordOf(current.row());
}

void TitleManagementWindow::Rename() {
  const std::optional<TitleRecord> title = Selected();
  if (!title) return;
  // Taken before Perform, because a reload during or after the operation, such as on activation
  // once a message box closes, puts the old name back into the box.
  const std::string typed = ToUtf8(controls_.name.text());
  const bool renamed = context_.Perform([&](Context& context) { RenameTitle(context, *title, typed); });
  Reload();
  // A refused name stays in the box to be corrected.
  if (renamed) return;
  controls_.name.setText(ToQString(typed));
  controls_.name.setFocus();
}

void TitleManagementWindow::Delete() {
  const std::optional<TitleRecord> title = Selected();
  if (!title) return;
  // The outcome is not needed: the list is read again either way. As Reload keeps the row number,
  // deleting row 1 of five selects the title that was in row 2.
  context_.Perform([&](Context& context) { return DeleteTitle(context, *title); });
  Reload();
  controls_.table.setFocus();
}

}  // namespace pokopen
