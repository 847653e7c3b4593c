/*
 * Drives the file chooser window with simulated keys and clicks, and checks its lists, its labels
 * and the path that reaches the import dialog. A window test sets up a UiFixture, puts files into
 * its folder, opens the main window and calls OpenChooser; the file picked then shows in DubugTxt,
 * and "ＯＫ" carries it to lblFileName. The tests rely on QDir::currentPath() and fixture.Path()
 * naming the same folder, which is where the chooser opens. The tests of JoinPath and
 * PickableVolumes at the end need no window.
 */
#include <sys/stat.h>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <vector>

#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/file_chooser.h"
#include "ui/form_builder.h"
#include "ui/form_controls.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

const QChar kEllipsis(0x2026);  // "…"

// Borrowed pointers; the windows belong to the program. The chooser is set last, so a test that
// has checked it may use the import dialog without a check of its own.
struct Opened {
  QWidget* importDialog = nullptr;
  QWidget* chooser = nullptr;
};

// The import dialog from the menu, and the chooser from its "参照"; each
// becomes the active window, as on a desktop, so that Enter and Escape reach it.
Opened OpenChooser(MainWindow& main) {
  Opened opened;
  // A step that fails returns what has been found so far, with the chooser still null. The
  // caller's QVERIFY then ends the test, which a QVERIFY in this helper could not do.
  if (!BecomesActive(main)) return opened;
  opened.importDialog = OpenFromMenu(main, "mnuNewFile", "frmNew");
  if (opened.importDialog == nullptr || !BecomesActive(*opened.importDialog)) return opened;
  QTest::mouseClick(&Child<QPushButton>(*opened.importDialog, "cmdSansyou"), Qt::LeftButton);
  QWidget* chooser = opened.importDialog->findChild<QWidget*>("frmFILELIST");
  if (chooser != nullptr && BecomesActive(*chooser)) opened.chooser = chooser;
  return opened;
}

// Makes an empty file, or empties one that exists, since WriteOnly alone truncates. The QFile
// closes itself on return, so the file is on disk before the next step lists the folder.
void Touch(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
}

// Keeps the order of the rows, so a comparison with the result checks the sorting as well as the
// names.
QStringList Entries(const QListWidget& list) {
  QStringList texts;
  for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
  return texts;
}

QString Text(QWidget& window, const char* label) { return Child<QLabel>(window, label).text(); }

// These three find a control by its object name at each call. The names are plain strings, so a
// control renamed in the form must be renamed here by hand.
QListWidget& Files(QWidget& chooser) { return Child<QListWidget>(chooser, "CmFileList"); }
QListWidget& Directories(QWidget& chooser) { return Child<QListWidget>(chooser, "CmDirList"); }
QComboBox& Types(QWidget& chooser) { return Child<QComboBox>(chooser, "CmSyruiList"); }

// Moves the directory list to the entry of that path with the keyboard, as a user would.
bool EnterDirectory(QWidget& chooser, const QString& path) {
  QListWidget& list = Directories(chooser);
  for (int row = 0; row < list.count(); ++row) {
    // The whole path is compared, not the text shown: the text is just the folder's name with
    // space before it, and two levels can share a name.
    if (list.item(row)->data(Qt::UserRole).toString() == path) {
      list.setFocus();
      list.setCurrentRow(row);
      // Return opens the folder and fills the list anew, so the loop has to end here; its row
      // number no longer means anything afterwards.
      QTest::keyClick(&list, Qt::Key_Return);
      return true;
    }
  }
  return false;
}

// Replaces the type box's text as a user would: key by key, or, beyond
// Latin-1, as one commit string of an input method (or a paste).
void TypeInto(QComboBox& types, const QString& text) {
  types.setFocus();
  QLineEdit& edit = *types.lineEdit();
  // Select all, then delete: without this the new text would be added to the pattern already
  // there, as in "*.txt*.csv".
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  // QTest::keyClicks passes each character on as Latin-1, which would lose a kanji. One such
  // character sends the whole text the other way: "*.csv" goes key by key, a path ending in
  // "果物.csv" as one commit.
  if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; })) {
    QTest::keyClicks(&edit, text);
    return;
  }
  QInputMethodEvent commit;
  commit.setCommitString(text);
  // sendEvent delivers at once and does not take the event over, so an event on the stack will do
  // and the box holds the text on return.
  QApplication::sendEvent(&edit, &commit);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot named before that ending. The window tests build their own fixture, so no files or picks
// pass from one to the next.
class FileChooserTest : public QObject {
  Q_OBJECT

 private slots:
  void design_data() {
    // The colour named platform is a default QColor, which is invalid and so differs from each
    // real colour, white and blue included. It marks the entry boxes and buttons, for which the
    // design sets no colour.
    const QColor white(255, 255, 255), blue(0, 0, 255), platform;
    AddDesignColumns();
    AddDesignRow("frmFILELIST", "ファイル一覧", {555, 2535, 8505, 6045}, white, blue, kPGothic, 14.25);
    AddDesignRow("Label1", "ファイル", {240, 240, 1335, 375}, white, blue, kPGothic, 15.75);
    AddDesignRow("CmCurrent", "*.*", {240, 840, 2655, 420}, platform, platform, kPGothic, 14.25);
    AddDesignRow("Label4", "ディレクトリ", {3240, 240, 2295, 375}, white, blue, kPGothic, 15.75);
    AddDesignRow("Label2", "ファイルの種類", {240, 4080, 2655, 375}, white, blue, kPGothic, 14.25);
    AddDesignRow("CmSyruiList", "*.txt", {240, 4680, 2655, 405}, platform, platform, kPGothic, 14.25);
    AddDesignRow("Label3", "ドライブ", {3240, 4080, 2655, 375}, white, blue, kPGothic, 14.25);
    AddDesignRow("CmBotuonOk", "ＯＫ", {6840, 1440, 1455, 495}, platform, platform, kPGothic, 14.25);
    AddDesignRow("CmButunCancel", "キャンセル", {6840, 2280, 1455, 495}, platform, platform, kPGothic, 14.25);
  }

  // Runs once for each row of design_data, with a new fixture and window each time, so a control
  // that is off is reported under its own row and the other rows still run.
  void design() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    CheckDesignRow(*opened.chooser);
  }

  // The lists draw their entries in the platform's entry colours.
  void designOfTheLists() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* chooser = OpenChooser(*main).chooser;
    QVERIFY(chooser);
    // Asked for the widget's own class, so the expected colours follow whatever theme the test
    // runs under instead of being fixed here.
    const QPalette platform = QApplication::palette(&Files(*chooser));
    const std::vector<std::pair<QListWidget*, QRect>> lists{
        {&Files(*chooser), {240, 1440, 2655, 2310}}, {&Directories(*chooser), {3240, 1440, 3255, 2235}}};
    for (const auto& [list, twips] : lists) {
      // The table holds left, top, width and height in twips. Each number is converted by itself,
      // so the width does not depend on how the left edge was rounded.
      QCOMPARE(list->geometry(), QRect(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()),
                                       TwipsToPixels(twips.width()), TwipsToPixels(twips.height())));
      QCOMPARE(list->palette().color(QPalette::Text), platform.color(QPalette::Text));
      QCOMPARE(list->palette().color(QPalette::Base), platform.color(QPalette::Base));
      // QFontInfo tells which font is really used, where font() would just repeat the one asked
      // for. The check therefore fails on a machine without IPAPGothic, even if the form asks for
      // it rightly.
      QCOMPARE(QFontInfo(list->font()).family(), QStringLiteral("IPAPGothic"));
      QCOMPARE(list->font().pointSizeF(), 14.25);
    }
  }

  // The two lists carry accessible names of their own, while the two combo boxes are named through
  // the label whose buddy they are. Label1 must stay without an accessible name, so the list's
  // name has not landed on its caption.
  void namesItsEntryControls() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* chooser = OpenChooser(*main).chooser;
    QVERIFY(chooser);
    QCOMPARE(Files(*chooser).accessibleName(), "ファイル");
    QCOMPARE(Directories(*chooser).accessibleName(), "ディレクトリ");
    QCOMPARE(Child<QLabel>(*chooser, "Label2").buddy(), &Types(*chooser));
    QCOMPARE(Child<QLabel>(*chooser, "Label3").buddy(), &Child<QComboBox>(*chooser, "CmDriveList"));
    QVERIFY(Child<QLabel>(*chooser, "Label1").accessibleName().isEmpty());
  }

  void opensOnTheFirstTxtFileOfTheWorkingDirectory() {
    UiFixture fixture;
    // Two titles give tango01.txt, tango02.txt and the catalogue tatol.txt. Beside them words.csv
    // must be left out by the "*.txt" filter, and Notes.TXT kept, since the case of the ending
    // does not count.
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 2), UiFixture::NumberedTitle("果物", 1)});
    Touch(fixture.Path("words.csv"));
    Touch(fixture.Path("Notes.TXT"));
    QDir().mkdir(fixture.Path("単語"));
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    QWidget& chooser = *opened.chooser;
    SaveScreenshot(chooser, "frmFILELIST");

    const QString here = QDir::currentPath();
    QCOMPARE(Entries(Files(chooser)), (QStringList{"Notes.TXT", "tango01.txt", "tango02.txt", "tatol.txt"}));
    QCOMPARE(Text(chooser, "DubugTxt"), here + "/Notes.TXT");
    QCOMPARE(Text(chooser, "CmCurrentDir"), here);
    // This box shows the pattern before the present one, not the one in force: the list is already
    // filtered by "*.txt" while "*.*" stands here.
    QCOMPARE(Child<QLineEdit>(chooser, "CmCurrent").text(), "*.*");
    // The entries are indented by depth, hence trimmed(). The subfolder comes last, yet the
    // current entry is the open folder above it.
    QCOMPARE(Entries(Directories(chooser)).last().trimmed(), "単語");
    QCOMPARE(Directories(chooser).currentItem()->data(Qt::UserRole).toString(), here);

    // "ＯＫ" at once hands that path on.
    QTest::mouseClick(&Child<QPushButton>(chooser, "CmBotuonOk"), Qt::LeftButton);
    QCOMPARE(Text(*opened.importDialog, "lblFileName"), here + "/Notes.TXT");
    // The path arrives with the click, but the window leaves the import dialog once the event loop
    // has run, so this waits instead of checking once.
    QTRY_VERIFY(opened.importDialog->findChild<QWidget*>("frmFILELIST") == nullptr);
  }

  void listsOnlyRegularFilesNotPipesOrDevicesBehindLinks() {
    UiFixture fixture;
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    // Opening a pipe for reading can block until somebody writes to it, so one that was listed and
    // picked could hang the program. mkfifo gives 0 on success.
    QCOMPARE(mkfifo(here + "/a-pipe.txt", 0644), 0);
    QVERIFY(QFile::link(here + "/a-pipe.txt", here + "/b-link-to-pipe.txt"));
    QVERIFY(QFile::link("/dev/stdin", here + "/c-stdin.txt"));
    QVERIFY(QFile::link("/dev/null", here + "/d-null.txt"));
    Touch(fixture.Path("e-words.txt"));
    QVERIFY(QFile::link(fixture.Path("e-words.txt"), fixture.Path("f-link-to-words.txt")));
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    QWidget& chooser = *opened.chooser;

    // The letters put the refused entries first, so a pipe or device let through by mistake would
    // also become the file picked on opening. A link counts as what it points to. tatol.txt is not
    // made by this test; it is there once the main window has opened.
    QCOMPARE(Entries(Files(chooser)), (QStringList{"e-words.txt", "f-link-to-words.txt", "tatol.txt"}));
    QCOMPARE(Text(chooser, "DubugTxt"), QDir::currentPath() + "/e-words.txt");
  }

  void picksAFileByArrowKeysAndEnter() {
    UiFixture fixture;
    Touch(fixture.Path("a.txt"));
    Touch(fixture.Path("b.txt"));
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    // The first file, a.txt, is current on opening, so one Down reaches b.txt. The label must
    // follow the move at once, before Enter accepts anything.
    QTest::keyClick(&Files(*opened.chooser), Qt::Key_Down);
    QCOMPARE(Text(*opened.chooser, "DubugTxt"), QDir::currentPath() + "/b.txt");
    QTest::keyClick(&Files(*opened.chooser), Qt::Key_Return);
    QCOMPARE(Text(*opened.importDialog, "lblFileName"), QDir::currentPath() + "/b.txt");
  }

  void relistsWithEachKeystrokeOfThePattern() {
    UiFixture fixture;
    for (const char* name : {"list.txt", "notes", "WORDS.CSV", "words.csv"}) Touch(fixture.Path(name));
    auto main = fixture.OpenMainWindow();
    QWidget* chooser = OpenChooser(*main).chooser;
    QVERIFY(chooser);
    const QString here = QDir::currentPath();
    QComboBox& types = Types(*chooser);
    types.setFocus();
    // The keys go where the keyboard's would: to the widget with the focus.
    QWidget* typing = QApplication::focusWidget();
    // Qt may give the focus to the combo box itself or to the line edit inside it; both count as
    // typing into the type box.
    QVERIFY(typing != nullptr && (typing == &types || typing->parentWidget() == &types));
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(typing, Qt::Key_Backspace);
    // Clearing the box is a change too, so the pattern from before it, "*.txt", moves into
    // CmCurrent. The steps below go on from an empty box, which is why the first one expects "".
    QCOMPARE(Child<QLineEdit>(*chooser, "CmCurrent").text(), "*.txt");

    struct Step {
      char key;
      QString before;  // what CmCurrent shows after the key
      QStringList files;
    };
    // A pattern must fit the whole name: "*.c" and "*.cs" do not find words.csv, and "*." does not
    // find notes, which has no dot. Sorting ignores case, or WORDS.CSV would stand before
    // list.txt; it comes ahead of words.csv where case is the sole difference.
    const std::vector<Step> steps{
        {'*', "", {"list.txt", "notes", "tatol.txt", "WORDS.CSV", "words.csv"}},
        {'.', "*", {}},
        {'c', "*.", {}},
        {'s', "*.c", {}},
        {'v', "*.cs", {"WORDS.CSV", "words.csv"}},
    };
    QString typed;
    for (const Step& step : steps) {
      QTest::keyClick(typing, step.key);
      typed += QLatin1Char(step.key);
      // An editable QComboBox completes typed text from its entries by default, which could turn
      // "*." into "*.txt". The box must hold just the keys typed so far.
      QCOMPARE(types.currentText(), typed);
      QCOMPARE(Child<QLineEdit>(*chooser, "CmCurrent").text(), step.before);
      QCOMPARE(Entries(Files(*chooser)), step.files);
      // A pattern that matches nothing leaves nothing picked.
      QCOMPARE(Text(*chooser, "DubugTxt"),
               step.files.isEmpty() ? QString() : here + "/" + step.files.first());
    }
    QVERIFY(chooser->isVisible());
  }

  // The type list offers the tab-separated files that other drill programs
  // and the export write; an arrow key opens it, a click picks the entry.
  void theTypeListOffersTabSeparatedFiles() {
    UiFixture fixture;
    for (const char* name : {"list.txt", "words.csv", "words.tsv", "VERBS.TSV"}) Touch(fixture.Path(name));
    auto main = fixture.OpenMainWindow();
    QWidget* chooser = OpenChooser(*main).chooser;
    QVERIFY(chooser);
    QComboBox& types = Types(*chooser);
    QStringList offered;
    for (int i = 0; i < types.count(); ++i) offered << types.itemText(i);
    QCOMPARE(offered, (QStringList{"*.txt", "*.csv", "*.tsv", "*.lst", "*.*"}));
    types.setFocus();
    QTest::keyClick(&types, Qt::Key_Down);
    QTRY_VERIFY(types.view()->isVisible());
    // Row 2 is "*.tsv" in the list compared above. visualRect counts from the viewport's corner,
    // so the click below goes to the viewport and not to the view around it.
    const QRect entry = types.view()->visualRect(types.model()->index(2, 0));
    QTest::mouseClick(types.view()->viewport(), Qt::LeftButton, {}, entry.center());
    QTRY_VERIFY(!types.view()->isVisible());
    QCOMPARE(types.currentText(), "*.tsv");
    QCOMPARE(Entries(Files(*chooser)), (QStringList{"VERBS.TSV", "words.tsv"}));
    QCOMPARE(Text(*chooser, "DubugTxt"), QDir::currentPath() + "/VERBS.TSV");
  }

  void enterInTheTypeBoxRelistsAndKeepsTheWindowOpen() {
    UiFixture fixture;
    Touch(fixture.Path("first.txt"));
    auto main = fixture.OpenMainWindow();
    QWidget* chooser = OpenChooser(*main).chooser;
    QVERIFY(chooser);
    // Made after the chooser has opened, so it can appear only if Enter reads the folder again.
    Touch(fixture.Path("added.txt"));
    QComboBox& types = Types(*chooser);
    types.setFocus();
    QTest::keyClick(&types, Qt::Key_Return);
    QCOMPARE(Entries(Files(*chooser)), (QStringList{"added.txt", "first.txt", "tatol.txt"}));
    // Enter counts as a change even when the text stays the same: CmCurrent goes from "*.*" to
    // "*.txt", the pattern that was in force already.
    QCOMPARE(Child<QLineEdit>(*chooser, "CmCurrent").text(), "*.txt");
    // An editable QComboBox can add its text as a new entry on Enter; the five types offered must
    // stay five.
    QCOMPARE(types.count(), 5);
    QVERIFY(chooser->isVisible());
  }

  // A folder without a matching file offers nothing: "ＯＫ" there beeps and
  // hands on nothing, not the file picked in the folder before.
  void aDirectoryWithoutMatchesHandsOnNothing() {
    UiFixture fixture;
    Touch(fixture.Path("a.txt"));
    QDir().mkdir(fixture.Path("日本語の単語"));
    Touch(fixture.Path("日本語の単語/果物.csv"));
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    QWidget& chooser = *opened.chooser;
    const QString here = QDir::currentPath();
    const QString inner = here + "/日本語の単語";

    QVERIFY(EnterDirectory(chooser, inner));
    QCOMPARE(Text(chooser, "CmCurrentDir"), inner);
    // The folder does hold a file, 果物.csv, but the pattern is still "*.txt". The label must then
    // be emptied too, or "ＯＫ" would hand on a.txt from the folder before.
    QVERIFY(Files(chooser).count() == 0);
    QCOMPARE(Text(chooser, "DubugTxt"), QString());
    QVERIFY(chooser.isVisible());  // Enter opened the folder; it did not press "ＯＫ"
    QTest::mouseClick(&Child<QPushButton>(chooser, "CmBotuonOk"), Qt::LeftButton);
    QCOMPARE(fixture.messenger.beeps, 1);
    QVERIFY(chooser.isVisible());
    QCOMPARE(Text(*opened.importDialog, "lblFileName"), QString());

    // The Japanese names show as they are, and the new pattern finds the file.
    Types(chooser).setEditText("*.CSV");
    // Case is ignored in this direction as well: a pattern in capitals finds a name in small
    // letters.
    QCOMPARE(Entries(Files(chooser)), QStringList{"果物.csv"});
    QCOMPARE(Text(chooser, "DubugTxt"), inner + "/果物.csv");
    QCOMPARE(Entries(Directories(chooser)).last().trimmed(), "日本語の単語");

    // Back up the path: a double click on the parent's entry opens the parent.
    QListWidget& list = Directories(chooser);
    // The entry's text has its indentation in front, so the folder's name is matched at the end.
    // The check for exactly one match keeps the double click from landing on another folder whose
    // name ends alike.
    const QList<QListWidgetItem*> parent = list.findItems(QDir(here).dirName(), Qt::MatchEndsWith);
    QCOMPARE(parent.size(), 1);
    // A widget's double click in Qt Test is the second press alone: press first, as a mouse does.
    const QPoint onParent = list.visualItemRect(parent[0]).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, onParent);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, onParent);
    QCOMPARE(Text(chooser, "CmCurrentDir"), here);
    QVERIFY(Files(chooser).count() == 0);  // no "*.CSV" here
    QCOMPARE(Text(chooser, "DubugTxt"), QString());
  }

  // Enter on a path or name of an existing file or folder moves the lists
  // there, and "ＯＫ" hands on exactly the file named; other text is a
  // pattern. "{here}" is the working directory, "{other}" a folder elsewhere.
  void typedPathsMoveTheLists_data() {
    QTest::addColumn<QString>("start");  // a folder of the working directory to enter first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typesAfter");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("chosen");  // empty: nothing is taken, and "ＯＫ" beeps
    QTest::addColumn<int>("beeps");

    // The files listed under "*.*" in the working directory. The table leaves out .secret.csv and
    // a-pipe.txt, which the test makes too: hidden files and pipes are not listed of themselves.
    const QStringList here{"a.txt", "b.txt", "c.csv", "tatol.txt"};
    const QStringList other{"a-first.csv", "果物.csv"};
    QTest::newRow("whole path to a file elsewhere") << ""
                                                    << "{other}/果物.csv"
                                                    << "{other}"
                                                    << "*.*" << other << "{other}/果物.csv" << 0;
    // The box goes to "*.*" after a typed file, since the old "*.txt" would hide notes.csv. The
    // file named stands second in its list, which shows that it was picked by name and not for
    // being first.
    QTest::newRow("name relative to the folder shown")
        << "単語"
        << "more/notes.csv"
        << "{here}/単語/more"
        << "*.*" << QStringList{"a-first.csv", "notes.csv"} << "{here}/単語/more/notes.csv" << 0;
    // Naming a hidden file brings that file into the list, and it sorts first.
    QTest::newRow("hidden file by its name")
        << ""
        << ".secret.csv"
        << "{here}"
        << "*.*" << QStringList{".secret.csv"} + here << "{here}/.secret.csv" << 0;
    // A folder names no file, so the first one in it is picked, as when the chooser opens.
    QTest::newRow("whole path to a folder") << ""
                                            << "{other}"
                                            << "{other}"
                                            << "*.*" << other << "{other}/a-first.csv" << 0;
    QTest::newRow("the parent folder") << "単語"
                                       << ".."
                                       << "{here}"
                                       << "*.*" << here << "{here}/a.txt" << 0;
    // The text stays in the box and filters. .secret.csv fits "*.csv" as well but is left out, as
    // it was not named.
    QTest::newRow("a pattern still filters") << ""
                                             << "*.csv"
                                             << "{here}"
                                             << "*.csv" << QStringList{"c.csv"} << "{here}/c.csv" << 0;
    // The path stays in the box and, taken as a pattern, matches nothing. "ＯＫ" with nothing picked
    // beeps once, as aDirectoryWithoutMatchesHandsOnNothing shows; the other beep comes earlier,
    // when the path is typed and entered.
    QTest::newRow("a named pipe is not taken") << ""
                                               << "{here}/a-pipe.txt"
                                               << "{here}"
                                               << "{here}/a-pipe.txt" << QStringList{} << "" << 2;
    QTest::newRow("a device is not taken") << ""
                                           << "/dev/null"
                                           << "{here}"
                                           << "/dev/null" << QStringList{} << "" << 2;
  }

  void typedPathsMoveTheLists() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QString, typesAfter);
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QFETCH(int, beeps);

    UiFixture fixture;
    for (const char* name : {"a.txt", "b.txt", "c.csv", ".secret.csv"}) Touch(fixture.Path(name));
    QVERIFY(QDir().mkpath(fixture.Path("単語/more")));
    for (const char* name : {"単語/more/a-first.csv", "単語/more/notes.csv"}) Touch(fixture.Path(name));
    QCOMPARE(mkfifo(QFile::encodeName(fixture.Path("a-pipe.txt")), 0644), 0);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    for (const char* name : {"a-first.csv", "果物.csv"}) Touch(elsewhere.filePath(name));
    // Both folders get their names at run time, so the table can hold placeholders only. Text
    // without one, such as "*.csv" or the empty string, comes back unchanged.
    auto fill = [&](QString text) {
      return text.replace("{here}", QDir::currentPath()).replace("{other}", elsewhere.path());
    };
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    QWidget& chooser = *opened.chooser;

    // Another file is highlighted first.
    QTest::keyClick(&Files(chooser), Qt::Key_Down);
    // No row expects b.txt, so a pick left over from before the typing cannot pass for the right
    // answer.
    QCOMPARE(Text(chooser, "DubugTxt"), fill("{here}/b.txt"));
    if (!start.isEmpty()) QVERIFY(EnterDirectory(chooser, fill("{here}/" + start)));
    QComboBox& types = Types(chooser);
    TypeInto(types, fill(typed));
    QTest::keyClick(types.lineEdit(), Qt::Key_Return);

    QCOMPARE(Text(chooser, "CmCurrentDir"), fill(folder));
    QCOMPARE(types.currentText(), fill(typesAfter));
    QCOMPARE(Entries(Files(chooser)), files);
    QCOMPARE(Text(chooser, "DubugTxt"), fill(chosen));
    // An empty list may have no current item, so the highlight is checked only where a file is
    // expected.
    if (!chosen.isEmpty()) QCOMPARE(Files(chooser).currentItem()->text(), QFileInfo(fill(chosen)).fileName());
    QVERIFY(chooser.isVisible());

    QTest::mouseClick(&Child<QPushButton>(chooser, "CmBotuonOk"), Qt::LeftButton);
    QCOMPARE(fixture.messenger.beeps, beeps);
    QCOMPARE(Text(*opened.importDialog, "lblFileName"), fill(chosen));
    // A file handed on closes the window, and a refusal leaves it open for another try.
    QCOMPARE(chooser.isVisible(), chosen.isEmpty());
  }

  // A double click on a file accepts it, as "ＯＫ" does.
  void aDoubleClickOnAFileAcceptsIt() {
    UiFixture fixture;
    Touch(fixture.Path("a.txt"));
    Touch(fixture.Path("b.txt"));
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    QListWidget& files = Files(*opened.chooser);
    QCOMPARE(Entries(files), (QStringList{"a.txt", "b.txt", "tatol.txt"}));
    // b.txt is not the current file on opening, so the result shows that the double click picked
    // as well as accepted.
    const QPoint onB = files.visualItemRect(files.item(1)).center();
    QTest::mousePress(files.viewport(), Qt::LeftButton, {}, onB);
    QTest::mouseDClick(files.viewport(), Qt::LeftButton, {}, onB);
    const QString chosen = QDir::currentPath() + "/b.txt";
    // Once the chooser has left the import dialog, the files reference must not be used again; the
    // path is read from the import dialog, which stays.
    QTRY_VERIFY(opened.importDialog->findChild<QWidget*>("frmFILELIST") == nullptr);
    QCOMPARE(Text(*opened.importDialog, "lblFileName"), chosen);
  }

  // A path longer than its label shows its start and its end around "…";
  // the tooltip and the screen reader give it whole. A short one shows whole.
  void longPathsLeaveOutTheirMiddle() {
    UiFixture fixture;
    // Six folders one inside the other, long enough to overflow the labels. The first, the last
    // and the file have names of their own, so that the two ends of the path can be told apart.
    const QString deep =
        "とても長いフォルダの名前です/" + QString("もっと長いフォルダ名/").repeated(4) + "最後";
    QVERIFY(QDir().mkpath(fixture.Path(deep)));
    const QString file = "終わりのファイル.txt";
    Touch(fixture.Path(deep + "/" + file));
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    QWidget& chooser = *opened.chooser;
    // The root is short wherever the temporary folder lies: it shows whole.
    QVERIFY(EnterDirectory(chooser, "/"));
    QCOMPARE(Child<PathLabel>(chooser, "CmCurrentDir").shownText(), "/");

    // Down from the root to the deepest folder, one folder at a time.
    QString path;
    // The directory list offers the way to the open folder and the folders right inside it, so no
    // level can be jumped. The empty part before the first slash is skipped: "/tmp/x" gives
    // "/tmp", then "/tmp/x".
    for (const QString& name : (QDir::currentPath() + "/" + deep).split('/', Qt::SkipEmptyParts)) {
      path += "/" + name;
      QVERIFY2(EnterDirectory(chooser, path), qPrintable(path));
    }
    const QString chosen = path + "/" + file;
    for (const char* name : {"CmCurrentDir", "DubugTxt"}) {
      const auto& label = Child<PathLabel>(chooser, name);
      const QString whole = label.text();
      QCOMPARE(whole, QString::fromUtf8(name) == "DubugTxt" ? chosen : path);
      const QString shown = label.shownText();
      // The text before the first "…" and all that follows it: "/tmp/a…b.txt" gives "/tmp/a" and
      // "b.txt". A second "…" would stay in the tail, and the endsWith check below would fail.
      const QString head = shown.section(kEllipsis, 0, 0);
      const QString tail = shown.section(kEllipsis, 1);
      QVERIFY2(shown.contains(kEllipsis) && !head.isEmpty() && !tail.isEmpty(), qPrintable(shown));
      QVERIFY(whole.startsWith(head));
      QVERIFY(whole.endsWith(tail));
      // Leaving out the middle is not enough; the shortened text must also fit the label in the
      // label's own font.
      QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= label.contentsRect().width());
      QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<PathLabel*>(&label))->text(QAccessible::Name),
               whole);
      // Sent straight to the label, so the test need not wait for the delay before a tooltip. The
      // event wants the same point twice, in the label's coordinates and in the screen's.
      QHelpEvent hover(QEvent::ToolTip, label.rect().center(), label.mapToGlobal(label.rect().center()));
      QApplication::sendEvent(const_cast<PathLabel*>(&label), &hover);
      // The two labels hold different paths, so a tooltip left over from the first cannot satisfy
      // the check of the second.
      QCOMPARE(QToolTip::text(), whole);
      QToolTip::hideText();
    }

    QTest::keyClick(&Child<QPushButton>(chooser, "CmBotuonOk"), Qt::Key_Space);
    QTRY_VERIFY(opened.importDialog->findChild<QWidget*>("frmFILELIST") == nullptr);
    const auto& fileName = Child<PathLabel>(*opened.importDialog, "lblFileName");
    QCOMPARE(fileName.text(), chosen);
    QVERIFY(fileName.shownText().contains(kEllipsis));
    // The end that is kept must take in the whole file name, the part by which a user knows the
    // file.
    QVERIFY(fileName.shownText().endsWith(file));
  }

  void theRootJoinsWithOneSlash() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* chooser = OpenChooser(*main).chooser;
    QVERIFY(chooser);
    Types(*chooser).setEditText("*.*");
    QVERIFY(EnterDirectory(*chooser, "/"));
    QCOMPARE(Text(*chooser, "CmCurrentDir"), "/");
    QCOMPARE(Directories(*chooser).item(0)->text(), "/");
    QCOMPARE(Directories(*chooser).currentRow(), 0);
    // Skipped this late on purpose: the directory checks above have run by now, and just the
    // joined path needs a file in the root.
    if (Files(*chooser).count() == 0) QSKIP("the root holds no files on this machine");
    QCOMPARE(Text(*chooser, "DubugTxt"), "/" + Files(*chooser).item(0)->text());
  }

  void aDriveChoiceMovesTheDirectoryList() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* chooser = OpenChooser(*main).chooser;
    QVERIFY(chooser);
    auto& drives = Child<QComboBox>(*chooser, "CmDriveList");
    QCOMPARE(drives.itemText(0), "/");
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand. It also works though "/" may be the current drive already.
    emit drives.activated(0);
    QCOMPARE(Text(*chooser, "CmCurrentDir"), "/");
    QCOMPARE(Directories(*chooser).count() > 1, true);
  }

  void escapeClosesWithoutHandingOn() {
    UiFixture fixture;
    Touch(fixture.Path("a.txt"));
    auto main = fixture.OpenMainWindow();
    Opened opened = OpenChooser(*main);
    QVERIFY(opened.chooser);
    // a.txt is picked from the moment the window opens, so an empty label afterwards shows that
    // Escape dropped a real pick.
    QTest::keyClick(opened.chooser, Qt::Key_Escape);
    QTRY_VERIFY(opened.importDialog->findChild<QWidget*>("frmFILELIST") == nullptr);
    QCOMPARE(Text(*opened.importDialog, "lblFileName"), "");
  }

  void joinsDirectoryAndName_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("joined");
    // The root ends in a slash already; adding another would give "//words.csv".
    QTest::newRow("root") << "/"
                          << "/words.csv";
    QTest::newRow("folder") << "/home/user"
                            << "/home/user/words.csv";
  }

  void joinsDirectoryAndName() {
    QFETCH(QString, directory);
    QFETCH(QString, joined);
    QCOMPARE(JoinPath(directory, "words.csv"), joined);
  }

  void listsTheVolumesAUserWouldPick() {
    // Neither the path nor the type decides alone: vfat is kept under /media but not at /boot/efi,
    // and /mnt/backup is kept while the tmpfs under /mnt is not. The USB volume is mounted twice
    // and must be listed once; the others keep the order of the mounts.
    const std::vector<MountedVolume> mounted{{"/", "ext4"},
                                             {"/proc", "proc"},
                                             {"/sys", "sysfs"},
                                             {"/run/user/0", "tmpfs"},
                                             {"/boot/efi", "vfat"},
                                             {"/home", "ext4"},
                                             {"/media/user/USB", "vfat"},
                                             {"/run/media/user/DVD", "iso9660"},
                                             {"/mnt/backup", "ext4"},
                                             {"/mnt/sandbox/env", "tmpfs"},
                                             {"/snap/core/1", "squashfs"},
                                             {"/media/user/USB", "vfat"}};
    QCOMPARE(PickableVolumes(mounted),
             (QStringList{"/", "/home", "/media/user/USB", "/run/media/user/DVD", "/mnt/backup"}));
  }
};

}  // namespace pokopen

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(pokopen::FileChooserTest)
#include "test_file_chooser.moc"
