#include "ui/term_file_import.h"

#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <array>

#include "core/guard.h"
#include "core/maintenance/term_import.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

// The vertical-writing variant of the Windows font; here it is the same face
// set upright, so that the path reads across like every other text.
constexpr const char* kVerticalPGothic = "@ＭＳ Ｐゴシック";

constexpr FormDesign kForm{.name = "frmNew",
                           .caption = "用語登録",
                           .left = 450,
                           .top = 2685,
                           .width = 7965,
                           .height = 7680,
                           .background = colour::kOlive};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "用語データファイル登録",
                  .left = 480, .top = 240, .width = 3375, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "タイトル名", .left = 480,
                  .top = 840, .width = 1455, .height = 375},
    // These two are built at 9.75 points and opening the window sets them to
    // 14: the rows hold the size the open window shows.
    ControlDesign{.kind = ControlKind::TextBox, .name = "txtTatol", .left = 2160, .top = 840, .width = 5055,
                  .height = 420, .font = {kPGothic, 14}},
    ControlDesign{.kind = ControlKind::PathLabel, .name = "lblFileName", .left = 480, .top = 1680,
                  .width = 5055, .height = 495, .font = {kVerticalPGothic, 14}},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdSansyou", .caption = "参照", .left = 6000,
                  .top = 1680, .width = 1215, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdTouroku", .caption = "登録", .left = 3960,
                  .top = 2520, .width = 1215, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdReturn", .caption = "戻る", .left = 6000,
                  .top = 2520, .width = 1215, .height = 495, .systemColours = true},
    // Below the design's controls, the preview: the form found and the first
    // records as the import would register them.
    ControlDesign{.kind = ControlKind::Label, .name = "lblKeisiki", .left = 480, .top = 3600, .width = 7005,
                  .height = 375, .font = {kPGothic, 11.25}},
    ControlDesign{.kind = ControlKind::Table, .name = "grdMihon", .left = 480, .top = 4020, .width = 7005,
                  .height = 3540, .font = {kPGothic, 11.25}},
    // Three unused labels, below the visible area in the design.
    ControlDesign{.kind = ControlKind::Label, .name = "Label5", .left = 480, .top = 5520, .width = 1455,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label6", .left = 480, .top = 6480, .width = 1455,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label7", .left = 480, .top = 7560, .width = 1455,
                  .height = 375},
};
// clang-format on

}  // namespace

TermFileImport::Controls TermFileImport::BuildControls(QWidget& window) {
  QFont::insertSubstitutions(QString::fromUtf8(kVerticalPGothic),
                             QFont::substitutes(QString::fromUtf8(kPGothic)));
  BuildForm(window, kForm, kControls);
  return {Child<QLineEdit>(window, "txtTatol"), Child<QLabel>(window, "lblFileName"),
          Child<QPushButton>(window, "cmdSansyou"), Child<QLabel>(window, "lblKeisiki"),
          Child<QTableView>(window, "grdMihon")};
}

namespace {

// The check box of the heading line, which the form builder has no kind
// for: on the window's background in the labels' colours and font.
QCheckBox& BuildHeadingBox(QWidget& window) {
  auto* box = new QCheckBox(QString::fromUtf8("1 行目は見出し (登録しない)"), &window);
  box->setObjectName("chkMidashi");
  const QLabel& label = Child<QLabel>(window, "Label2");
  box->setPalette(label.palette());
  box->setFont(label.font());
  box->setGeometry(TwipsToPixels(480), TwipsToPixels(3180), TwipsToPixels(5055), TwipsToPixels(375));
  return *box;
}

}  // namespace

TermFileImport::TermFileImport(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      controls_(BuildControls(*this)),
      heading_(BuildHeadingBox(*this)),
      preview_(new QStandardItemModel(0, 2, this)) {
  Child<QLabel>(*this, "Label2").setBuddy(&controls_.title);
  preview_->setHorizontalHeaderLabels({QString::fromUtf8("用語名"), QString::fromUtf8("内容")});
  QTableView& table = controls_.preview;
  table.setModel(preview_);
  table.setAccessibleName(QString::fromUtf8("登録する用語の見本"));
  table.setSelectionMode(QAbstractItemView::SingleSelection);
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 4);
  table.setColumnWidth(0, TwipsToPixels(3000));
  // After the design's controls, the keys reach the check box, then the table.
  QWidget::setTabOrder(&Child<QPushButton>(*this, "cmdReturn"), &heading_);
  QWidget::setTabOrder(&heading_, &table);
  connect(&heading_, &QCheckBox::toggled, this, &TermFileImport::Preview);
  connect(&controls_.browse, &QPushButton::clicked, this,
          [this] { chooser_.Open(context_, *this, [this](const QString& path) { ChooseFile(path); }); });
  auto& registerFile = Child<QPushButton>(*this, "cmdTouroku");
  SetDefaultButton(*this, registerFile);
  connect(&registerFile, &QPushButton::clicked, this, &TermFileImport::Register);
  connect(&Child<QPushButton>(*this, "cmdReturn"), &QPushButton::clicked, this, &QWidget::close);
}

bool TermFileImport::RunOpeningSteps() {
  show();
  controls_.title.setFocus();
  return true;
}

void TermFileImport::ChooseFile(const QString& path) {
  chosenFile_ = ToUtf8(path);
  controls_.fileName.setText(path);
  Preview();
}

HeadingLine TermFileImport::Heading() const {
  return heading_.isChecked() ? HeadingLine::Skipped : HeadingLine::Registered;
}

void TermFileImport::Preview() {
  preview_->removeRows(0, preview_->rowCount());
  controls_.form.clear();
  if (chosenFile_.empty()) return;
  ImportPreview found;
  // A file the import could not read says why here already, in its words.
  if (!context_.Perform([&](Context&) { found = PreviewImport(chosenFile_, Heading()); })) return;
  // A term file has no heading line: it is registered whole.
  heading_.setEnabled(!found.termFile);
  controls_.form.setText(QString::fromStdString(PreviewFormNote(found)));
  for (const auto& [term, content] : found.records) {
    preview_->appendRow({new QStandardItem(QString::fromStdString(term)),
                         new QStandardItem(QString::fromStdString(content))});
  }
}

void TermFileImport::Register() {
  QLineEdit& title = controls_.title;
  const bool registered = context_.Perform([&](Context& context) {
    ProgressDialog progress(*this, QString::fromUtf8("ファイルを読み込んでいます"), ProgressUnit::Bytes);
    ImportTermFile(context, ToUtf8(title.text()), chosenFile_, progress, Heading());
  });
  if (registered) return;
  // Refused: the title when it is missing, otherwise the file is to be chosen again.
  if (title.text().trimmed().isEmpty()) {
    title.setFocus();
  } else {
    controls_.browse.setFocus();
  }
}

}  // namespace pokopen
