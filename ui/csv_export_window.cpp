#include "ui/csv_export_window.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <array>
#include <optional>

#include "core/maintenance/csv_export.h"
#include "core/quiz/shared_state.h"
#include "core/text/text_checks.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmCsvKakidasi",
                           .caption = "CSV書き出し",
                           .left = 1455,
                           .top = 3870,
                           .width = 5295,
                           .height = 2520,
                           .background = colour::kOlive};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "書き出すタイトル", .left = 360,
                  .top = 360, .width = 2775, .height = 375},
    ControlDesign{.kind = ControlKind::PickList, .name = "LstTitol", .left = 360, .top = 840, .width = 4575,
                  .height = 405},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdKakidasi", .caption = "書き出し", .left = 360,
                  .top = 1680, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdModoru", .caption = "戻る", .left = 3480,
                  .top = 1680, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

// Qt's own file dialog reads its history, side bar and last folder from the
// user's QtProject.conf (through QSettings) when it opens and writes them
// back when it closes. The program keeps no settings, so the settings of
// both scopes are pointed below a file that is no folder, where nothing can
// be read or written.
void KeepTheDialogFromSettings() {
  for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
    QSettings::setPath(QSettings::NativeFormat, scope, QStringLiteral("/dev/null"));
}

// The save dialog's types: each with the form it writes and the ending it
// gives a name without one.
struct SaveType {
  const char* filter;
  const char* ending;
  ExportForm form;
};
constexpr std::array kSaveTypes{
    SaveType{"CSV ファイル (*.csv)", "csv", ExportForm::kCsv},
    SaveType{"タブ区切り (*.txt *.tsv)", "txt", ExportForm::kTabs},
};
constexpr const char* kEveryFileFilter = "すべてのファイル (*)";

const SaveType* SaveTypeOf(const QString& filter) {
  for (const SaveType& type : kSaveTypes) {
    if (filter == QString::fromUtf8(type.filter)) return &type;
  }
  return nullptr;
}

bool EndsInTabEnding(const QString& name) {
  return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
         name.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive);
}

// The form the chosen type writes; under すべてのファイル, the one the name's
// ending stands for.
ExportForm FormOf(const QString& filter, const QString& path) {
  if (const SaveType* type = SaveTypeOf(filter)) return type->form;
  return EndsInTabEnding(path) ? ExportForm::kTabs : ExportForm::kCsv;
}

// A name in the dialog's name box that ends as the other type's files do
// takes the ending of the type just chosen, so the name says what it holds.
void FollowTheType(QFileDialog& dialog, const QString& filter) {
  const SaveType* type = SaveTypeOf(filter);
  if (type == nullptr) return;
  dialog.setDefaultSuffix(QString::fromUtf8(type->ending));
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name == nullptr) return;
  const QString text = name->text();
  const bool otherEnding = type->form == ExportForm::kTabs
                               ? text.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                               : EndsInTabEnding(text);
  if (otherEnding) name->setText(text.left(text.size() - 3) + QString::fromUtf8(type->ending));
}

struct SaveChoice {
  QString path;
  ExportForm form;
};

// Where to save and in which form: Qt's own save dialog, in Japanese,
// suggesting the file as CSV; it asks before an existing file is replaced.
// Nothing when cancelled.
std::optional<SaveChoice> AskWhereToSave(QWidget& parent, const QString& suggested) {
  KeepTheDialogFromSettings();
  QFileDialog dialog(&parent, QString::fromUtf8("名前を付けて保存"));
  dialog.setObjectName(QStringLiteral("dlgHozon"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const SaveType& type : kSaveTypes) filters << QString::fromUtf8(type.filter);
  dialog.setNameFilters(filters << QString::fromUtf8(kEveryFileFilter));
  dialog.setDefaultSuffix(QString::fromUtf8(kSaveTypes[0].ending));
  dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8("保存する場所:"));
  dialog.setLabelText(QFileDialog::FileName, QString::fromUtf8("ファイル名:"));
  dialog.setLabelText(QFileDialog::FileType, QString::fromUtf8("ファイルの種類:"));
  dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8("保存"));
  dialog.setLabelText(QFileDialog::Reject, QString::fromUtf8("キャンセル"));
  dialog.selectFile(suggested);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& filter) { FollowTheType(dialog, filter); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().first();
  return SaveChoice{path, FormOf(dialog.selectedNameFilter(), path)};
}

}  // namespace

CsvExportWindow::Controls CsvExportWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QComboBox>(window, "LstTitol")};
}

CsvExportWindow::CsvExportWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window), context_(context), controls_(BuildControls(*this)) {
  Child<QLabel>(*this, "Label1").setBuddy(&controls_.titles);
  auto& exportButton = Child<QPushButton>(*this, "cmdKakidasi");
  SetDefaultButton(*this, exportButton);
  connect(&exportButton, &QPushButton::clicked, this, &CsvExportWindow::Export);
  connect(&Child<QPushButton>(*this, "cmdModoru"), &QPushButton::clicked, this, &QWidget::close);
  // Titles renamed or deleted elsewhere: their numbers and names may have changed.
  context_.notices.Subscribe(*this, [this](const DataChange& change) {
    if (change.of != DataChange::Of::kRecords) FillTitles();
  });
}

bool CsvExportWindow::RunOpeningSteps() {
  FillTitles();
  if (titles_.empty()) {
    context_.mainScreen.ShowMessage(kNoTitlesMessage, kMessageTitle);
    return false;
  }
  show();
  controls_.titles.setFocus();
  return true;
}

void CsvExportWindow::FillTitles() {
  context_.Perform([&](Context& context) { titles_ = TitlesInUseFirst(context.state); });
  auto& list = controls_.titles;
  list.clear();
  for (const TitleRecord& title : titles_) list.addItem(ToQString(WithoutTrailingBlanks(title.title)));
}

void CsvExportWindow::Export() {
  const int picked = controls_.titles.currentIndex();
  if (picked < 0) return;
  const TitleRecord& title = titles_[static_cast<std::size_t>(picked)];
  const std::optional<SaveChoice> choice =
      AskWhereToSave(*this, QDir::home().filePath(ToQString(CsvFileNameFor(title))));
  activateWindow();  // the keyboard goes on here, not wherever the dialog left it
  if (!choice) return;
  context_.Perform([&](Context& context) {
    ProgressDialog progress(*this, QString::fromUtf8("用語を書き出しています"), ProgressUnit::Records);
    ExportCsv(context, title, ToUtf8(choice->path), choice->form, progress);
  });
}

}  // namespace pokopen
