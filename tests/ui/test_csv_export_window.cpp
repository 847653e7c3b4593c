#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

// The UTF-8 byte order mark, expected at the start of an exported file.
const QByteArray kMark("\xEF\xBB\xBF");

// Runs the step on the modal window of type T once it is up, from within its
// own event loop; gives up after five seconds.
template <typename T>
void WhenModal(std::function<void(T&)> step) {
  // Both objects live on the heap because this function returns before the modal window exists;
  // the callback frees them.
  auto* timer = new QTimer;
  auto* waited = new int(0);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, step] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    // The cast gives null for a modal window of another type as well, so the wait goes on until a
    // T appears. The timer fires every 10 ms, and 500 misses make the five seconds.
    if (modal == nullptr && ++*waited < 500) return;
    // Stopped before the step runs, because the step may open another modal window whose event
    // loop would otherwise fire this timer again, repeating the step and freeing the counter
    // twice.
    timer->stop();
    timer->deleteLater();
    delete waited;
    if (modal == nullptr) return;
    step(*modal);
    // A window the step left open is closed later, so the test fails instead of hanging.
    QTimer::singleShot(5000, modal, [modal] { modal->close(); });
  });
  timer->start(10);
}

// A home folder of its own inside the working directory, so the suggestion
// lands there and the user's own home is never touched.
class HomeInWorkDir {
 public:
  // Saves the old value before replacing it. The fixture must be constructed first, since its
  // folder holds the new home, and declaring this object after it also restores HOME before that
  // folder is removed.
  explicit HomeInWorkDir(const UiFixture& fixture) : previous_(qgetenv("HOME")) {
    QDir().mkdir(fixture.Path("home"));
    qputenv("HOME", fixture.Path("home").toUtf8());
  }
  ~HomeInWorkDir() { qputenv("HOME", previous_); }

 private:
  QByteArray previous_;
};

// Clicks the save dialog's 保存 by mouse (Enter in its name box may go to
// the name's completion list instead, when that shows in time). While a typed
// path names a folder on its way, the button reads as an opening one; the
// dialog turns it back once it has looked at the whole name, which a slow
// run may take a while to do.
void ClickSave(QFileDialog& dialog) {
  for (int waited = 0; waited < 500; ++waited) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == "保存") {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    QTest::qWait(10);
  }
  QStringList texts;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  QFAIL(qPrintable("the save dialog has no button 保存, only " + texts.join(", ")));
}

QWidget* OpenExport(MainWindow& main) { return OpenActiveFromMenu(main, "mnuCsvKakidasi", "frmCsvKakidasi"); }

QComboBox& Titles(QWidget& window) { return Child<QComboBox>(window, "LstTitol"); }

}  // namespace

class CsvExportWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // First, so that on its own Qt's settings would go to this test's home.
  void leavesNoDialogSettingsBehind() {
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 1)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    // Must come before the click: click() doesn't return until the save dialog has closed.
    WhenModal<QFileDialog>([](QFileDialog& dialog) { ClickSave(dialog); });
    Child<QPushButton>(*window, "cmdKakidasi").click();
    QCOMPARE(fixture.messenger.messages.size(), 1u);
    // QDir::home() follows HOME on Unix, so this looks in the temporary home.
    QVERIFY(QFile::exists(QDir::home().filePath("英単語.csv")));
    // Neither under this home nor wherever Qt's user settings are kept now.
    QVERIFY(!QFile::exists(QDir::home().filePath(".config/QtProject.conf")));
    const QString kept = QSettings(QSettings::UserScope, "QtProject").fileName();
    QVERIFY2(!QFile::exists(kept), qPrintable(kept));
  }

  void offersTheTitleInUseFirst() {
    UiFixture fixture;
    // Files are numbered in this order, so "二" is tango02.txt. It has no records, which shows that
    // an empty title is offered too.
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 2), UiFixture::NumberedTitle("二", 0),
                         UiFixture::NumberedTitle("三", 1)});
    fixture.state.TermFileName = "tango02.txt";
    auto main = fixture.OpenMainWindow();
    // Set again after the main window's start-up run, so that the export window finds this title
    // in use when it opens.
    fixture.state.TermFileName = "tango02.txt";
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), "CSV書き出し");
    QStringList offered;
    for (int i = 0; i < Titles(*window).count(); ++i) offered << Titles(*window).itemText(i);
    // The title in use moves to the front and the others keep their catalogue order.
    QCOMPARE(offered, (QStringList{"二", "一", "三"}));
    QCOMPARE(QApplication::focusWidget(), &Titles(*window));
    SaveScreenshot(*window, "frmCsvKakidasi");
  }

  void writesThePickedTitleWhereTheSaveDialogSays() {
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 2), UiFixture::NumberedTitle("果物", 3)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    // The arrow key picks the second title; Enter presses 書き出し.
    QTest::keyClick(&Titles(*window), Qt::Key_Down);
    QCOMPARE(Titles(*window).currentText(), "果物");

    const QString suggested = QDir::home().filePath("果物.csv");
    QString offered;
    // Capturing locals by reference works because the step runs while the key press below is still
    // waiting for the dialog, so they are alive.
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      // Read before saving, so it is the dialog's own suggestion.
      offered = dialog.selectedFiles().value(0);
      SaveScreenshot(dialog, "dlgHozon");
      ClickSave(dialog);
    });
    QTest::keyClick(&Titles(*window), Qt::Key_Return);
    QCOMPARE(offered, suggested);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: タイトル [果物] の用語 3 件を書き出しました。\n" + suggested});
    QFile file(suggested);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The mark comes first, there is no header line, and the last record also ends in CR LF.
    QCOMPARE(file.readAll(), kMark + "term1,content1\r\nterm2,content2\r\nterm3,content3\r\n");
    QVERIFY(window->isVisible());
  }

  // The type is picked by keys in the dialog's type box (CSV, タブ区切り,
  // すべてのファイル); a name typed after it, if any, replaces the suggestion.
  void theChosenTypePicksTheForm_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("tabs");
    const QList<int> down{Qt::Key_Down};
    QTest::newRow("tabs, the suggested name follows") << down << QString() << "果物.txt" << true;
    QTest::newRow("tabs, a name without an ending") << down << "単語"
                                                    << "単語.txt" << true;
    QTest::newRow("tabs, a .tsv name") << down << "果物.tsv"
                                       << "果物.tsv" << true;
    QTest::newRow("back to CSV") << QList<int>{Qt::Key_Down, Qt::Key_Up} << QString() << "果物.csv" << false;
    QTest::newRow("every file, a .tsv name") << QList<int>{Qt::Key_Down, Qt::Key_Down} << "果物.tsv"
                                             << "果物.tsv" << true;
    QTest::newRow("every file, a .csv name") << QList<int>{Qt::Key_Down, Qt::Key_Down} << "果物.csv"
                                             << "果物.csv" << false;
  }

  void theChosenTypePicksTheForm() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, tabs);
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("果物", 2)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    QStringList types;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      auto* typeBox = dialog.findChild<QComboBox*>("fileTypeCombo");
      if (typeBox == nullptr) return;
      for (int i = 0; i < typeBox->count(); ++i) types << typeBox->itemText(i);
      typeBox->setFocus();
      for (int key : keys) QTest::keyClick(typeBox, Qt::Key(key));
      if (!typed.isEmpty())
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QDir::home().filePath(typed));
      ClickSave(dialog);
    });
    Child<QPushButton>(*window, "cmdKakidasi").click();
    QCOMPARE(types,
             (QStringList{"CSV ファイル (*.csv)", "タブ区切り (*.txt *.tsv)", "すべてのファイル (*)"}));
    const QString path = QDir::home().filePath(written);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: タイトル [果物] の用語 2 件を書き出しました。\n" + path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), tabs ? QByteArray("term1\tcontent1\r\nterm2\tcontent2\r\n")
                                  : kMark + "term1,content1\r\nterm2,content2\r\n");
    QCOMPARE(QDir::home().entryList(QDir::Files), QStringList{written});
  }

  void replacesAFileOnlyAfterTheUserAgreed_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
  }

  void replacesAFileOnlyAfterTheUserAgreed() {
    QFETCH(bool, agree);
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 1)});
    const QString path = QDir::home().filePath("英単語.csv");
    {
      // The inner scope closes the file, so the old bytes are on disk before the export starts.
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old\r\n");
    }
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);

    bool asked = false;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      // Arranged inside the first step and before ClickSave, because the click blocks in the
      // overwrite question.
      WhenModal<QMessageBox>([&, agree](QMessageBox& box) {
        asked = true;
        box.button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
        // Refused, the save dialog stays up until it is cancelled.
        if (!agree) QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
      });
      ClickSave(dialog);
    });
    Child<QPushButton>(*window, "cmdKakidasi").click();
    QVERIFY(asked);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A refusal leaves the old bytes and shows no message; agreement replaces the whole content
    // and gives one message.
    QCOMPARE(file.readAll(), agree ? kMark + "term1,content1\r\n" : QByteArray("old\r\n"));
    QCOMPARE(fixture.messenger.messages.size(), agree ? 1u : 0u);
  }

  void refusesATermFileOfTheWorkingFolderEvenWhenTheUserAgreedToReplaceIt() {
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 1), UiFixture::NumberedTitle("果物", 3)});
    // Kept to prove later that the refused export left every byte of this file alone.
    const QByteArray fruits = fixture.ReadFile("tango02.txt");
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    QCOMPARE(Titles(*window).currentText(), "英単語");

    QString chosen;
    bool asked = false;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      // fileNameEdit is the object name inside Qt's own file dialog; a native dialog would have no
      // such child. An absolute path overrides the folder being shown.
      dialog.findChild<QLineEdit*>("fileNameEdit")->setText(fixture.Path("tango02.txt"));
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        asked = true;
        box.button(QMessageBox::Yes)->click();
      });
      // Records the path as the dialog reports it, since the message must quote that spelling.
      QObject::connect(&dialog, &QFileDialog::fileSelected, [&](const QString& file) { chosen = file; });
      ClickSave(dialog);
    });
    Child<QPushButton>(*window, "cmdKakidasi").click();
    QVERIFY(asked);
    // QFileInfo compares the files meant, so a different spelling of the same path still matches.
    QCOMPARE(QFileInfo(chosen), QFileInfo(fixture.Path("tango02.txt")));
    QCOMPARE(
        MessagesShown(fixture.messenger),
        QStringList{"メッセージ: " + chosen +
                    " には書き出せません。作業フォルダーの tango02.txt は、このプログラムが用語ファイルに"
                    "使う名前です。別の名前か別のフォルダーを選んで下さい"});
    QCOMPARE(fixture.ReadFile("tango02.txt"), fruits);
    // The filter matches part of a name, so a leftover whose name contains "tango02" would show up
    // here.
    QCOMPARE(QDir(fixture.Path(".")).entryList(QDir::Files).filter("tango02"), QStringList{"tango02.txt"});
  }

  // Another folder cannot be told from a second view of the working one, so
  // the catalogue's name is refused there too, after the dialog's question.
  void refusesTheCataloguesNameInAnotherFolderEvenWhenTheUserAgreedToReplaceIt() {
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 1)});
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString path = other.filePath("tatol.txt");
    {
      QFile catalogue(path);
      QVERIFY(catalogue.open(QIODevice::WriteOnly));
      catalogue.write(fixture.ReadFile("tatol.txt"));
    }
    const auto before = FilesUnder(other.path());
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);

    bool asked = false;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      // The whole path at once, as a paste gives it: typed key by key, a slow
      // run may let the name's completion list take the keys meanwhile.
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      name->setText(path);
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        asked = true;
        box.button(QMessageBox::Yes)->click();
      });
      ClickSave(dialog);
    });
    Child<QPushButton>(*window, "cmdKakidasi").click();
    QVERIFY(asked);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{
                 "メッセージ: " + path +
                 " には書き出せません。tatol.txt は、このプログラムが自分のファイル (タイトルの一覧) "
                 "に使う名前です。どのフォルダーでも、この名前では書き出しません。別の名前を選んで下さい"});
    QCOMPARE(FilesUnder(other.path()), before);
  }

  void aWriteErrorNamesTheFileAndTheReason() {
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 1)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    // A name inside a folder that is not there.
    const QString path = QDir::home().filePath("無い/英単語.csv");
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      dialog.findChild<QLineEdit*>("fileNameEdit")->setText(path);
      ClickSave(dialog);
    });
    Child<QPushButton>(*window, "cmdKakidasi").click();
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: ファイル " + path +
                         " に書き込めません。\nファイルまたはフォルダーがありません。"});
  }

  void cancellingWritesNothingAndEscapeCloses() {
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 1)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    WhenModal<QFileDialog>([](QFileDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QTest::keyClick(&Titles(*window), Qt::Key_Return);
    // The home starts out empty, so a single entry of any kind would reveal a written file.
    QVERIFY(QDir::home().entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(fixture.messenger.messages.empty());
    // The window has to be active again after the save dialog before it is sent its own Escape.
    QVERIFY(BecomesActive(*window));
    QTest::keyClick(&Titles(*window), Qt::Key_Escape);
    QCOMPARE(VisibleWindows(*main, "frmCsvKakidasi"), 0);
  }

  void anEmptyCatalogueOffersNothingToExport() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    fixture.messenger.messages.clear();
    QVERIFY(!OpenFromMenu(*main, "mnuCsvKakidasi", "frmCsvKakidasi"));
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: タイトルがありません。データメンテでタイトルを作成して下さい"});
  }

  // Escape on the progress dialog stops the export of 20,000 records: no
  // file is written, none is left beside it, and the message says so.
  void escapeOnTheProgressDialogWritesNothing() {
    UiFixture fixture;
    HomeInWorkDir home(fixture);
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 0)});
    WriteRecords(fixture.Path("tango01.txt"), 20000);
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenExport(*main);
    QVERIFY(window);
    fixture.messenger.messages.clear();
    const auto before = FilesUnder(fixture.Path("."));
    ProgressWatch watch(ProgressWatch::Press::Escape);
    WhenModal<QFileDialog>([](QFileDialog& dialog) { ClickSave(dialog); });
    Child<QPushButton>(*window, "cmdKakidasi").click();
    QCOMPARE(watch.shown, 1);
    QVERIFY2(watch.label.startsWith("用語を書き出しています\n") && watch.label.endsWith(" / 20000 件"),
             qPrintable(watch.label));
    QCOMPARE(watch.modality, Qt::WindowModal);
    QCOMPARE(FilesUnder(fixture.Path(".")), before);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: 書き出しを取り消しました。" + QDir::home().filePath("英単語.csv") +
                         " には何も書き出していません"});
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::CsvExportWindowTest)
#include "test_csv_export_window.moc"
