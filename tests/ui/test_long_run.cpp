// A long session through the main window offscreen: 10,000 questions in
// twenty tests of 500, picking, checking and going on, with every dialog
// opened and closed in between. Memory must settle after the first test,
// and no data file may change: a quiz only reads.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fstream>
#include <map>
#include <string>

#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

constexpr int kTests = 20;
constexpr int kQuestionsPerTest = 500;
constexpr int kDialogEvery = 50;  // questions between two dialogs opened and closed
// Growth allowed after the first test: caches of fonts and glyphs may still
// fill a little; a leak of a few hundred bytes per question exceeds it.
constexpr long kAllowedGrowthKilobytes = 2048;

// The resident memory of this process, from the kernel.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmRSS:" && status >> value) return value;
    status.ignore(1 << 10, '\n');
  }
  qFatal("no VmRSS in /proc/self/status");
}

// The working folder's files but the history of answers, which a test
// writes by design (what it keeps is tested on its own).
std::map<QString, QByteArray> Files(const UiFixture& fixture) {
  std::map<QString, QByteArray> files;
  const QString history = QString::fromUtf8(kHistoryFileName.data(), kHistoryFileName.size());
  for (const QString& name :
       QDir(fixture.Path(".")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!name.startsWith(history)) files[name] = fixture.ReadFile(name);
  }
  return files;
}

void Click(const QWidget& window, const char* name) {
  QTest::mouseClick(&Child<QPushButton>(window, name), Qt::LeftButton);
}

// Lets Qt paint and delete the windows closed since the last call, as the
// event loop does between two user actions.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens one of the dialogs that leave a running test alone and closes it
// again with its own button.
void OpenAndCloseADialog(MainWindow& main, int which) {
  struct Dialog {
    const char* menuItem;
    const char* name;
    const char* closeButton;
  };
  static const Dialog dialogs[] = {{"mnuHint", "frmHint", "cmdHintModoru"},
                                   {"mnuTAKU", "frmTaku", "PS_cancel"},
                                   {"mnuVer", "frmVer", "cmdOK"},
                                   {"mnuDataMnt", "DataMnt", "cmdEnd"}};
  const Dialog& dialog = dialogs[which % std::size(dialogs)];
  QWidget* window = OpenFromMenu(main, dialog.menuItem, dialog.name);
  if (window == nullptr) qFatal("%s did not open", dialog.name);
  if (std::string_view(dialog.name) == "DataMnt") Click(*window, "cmdRefBw");
  Click(*window, dialog.closeButton);
  Settle();
}

// Sets 500 questions in the question-count dialog and starts a test.
void StartATestOf500(MainWindow& main, RecordingMessenger& messenger) {
  QWidget* dialog = OpenFromMenu(main, "mnuSentaku", "frmSetei");
  if (dialog == nullptr) qFatal("frmSetei did not open");
  Child<QLineEdit>(*dialog, "txtMonSu").setText(QString::number(kQuestionsPerTest));
  Click(*dialog, "cmdSeteiCan");
  Settle();
  main.MenuItem("mnuStart").trigger();
  messenger.messages.clear();
}

}  // namespace

class LongRunTest : public QObject {
  Q_OBJECT

 private slots:
  void tenThousandQuestionsKeepMemoryAndFilesAsTheyWere() {
    UiFixture fixture;
    fixture.WriteTitles(
        {UiFixture::NumberedTitle("Six hundred", 600), UiFixture::NumberedTitle("Other", 30)});
    fixture.CopyPictures();
    const auto filesBefore = Files(fixture);
    auto main = fixture.OpenMainWindow();
    auto& word = Child<QLabel>(*main, "lblMsgOut");
    auto& rightCount = Child<QLabel>(*main, "txtSeikaiSu");

    long settled = 0;
    int dialogs = 0;
    for (int test = 1; test <= kTests; ++test) {
      StartATestOf500(*main, fixture.messenger);
      QCOMPARE(fixture.state.QuestionCount, kQuestionsPerTest);
      for (int question = 1; question <= kQuestionsPerTest; ++question) {
        QCOMPARE(CaptionOf(Child<QLabel>(*main, "txtCuiMonSu")), QString::number(question));
        // Right on odd questions, wrong on even ones.
        const int right = fixture.state.CorrectChoice;
        const int pick = question % 2 == 1 ? right : right % 20 + 1;
        QTest::mouseClick(&Child<QRadioButton>(*main, controls::ChoiceButton(pick).c_str()), Qt::LeftButton);
        Click(*main, "cmdCheck");
        QCOMPARE(CaptionOf(word), question % 2 == 1 ? QStringLiteral("正解") : QStringLiteral("間違い"));
        QCOMPARE(CaptionOf(rightCount), QString::number((question + 1) / 2));
        if (question % kDialogEvery == 0) OpenAndCloseADialog(*main, dialogs++);
        Click(*main, "cmdNext");
        Settle();
      }
      QCOMPARE(MessagesShown(fixture.messenger),
               QStringList{"成績: 正解率  50 %\n最初のチェックで正解 250 問 (50 %)"});
      if (test == 1) settled = ResidentKilobytes();
    }

    const long growth = ResidentKilobytes() - settled;
    qInfo("resident memory after the first test: %ld kB; grown by %ld kB over %d more questions", settled,
          growth, (kTests - 1) * kQuestionsPerTest);
#if defined(__SANITIZE_ADDRESS__)
    qInfo("growth not held to a bound: AddressSanitizer keeps freed memory in quarantine");
#else
    QVERIFY2(growth <= kAllowedGrowthKilobytes, qPrintable(QString::number(growth) + " kB"));
#endif
    QVERIFY(Files(fixture) == filesBefore);
    QCOMPARE(fixture.learning.history.TestsOf("Six hundred").size(), std::size_t{kTests});
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::LongRunTest)
#include "test_long_run.moc"
