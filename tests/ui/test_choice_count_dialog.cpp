/*
 * Drives the choice-count dialog by simulated menu picks, clicks and keys, and checks what a count
 * does to the shared state, the messages and the main window's label. A test writes one title into
 * its UiFixture, opens the main window, then opens the dialog from the menu. Helpers put text into
 * the count box and press Back, which applies the count instead of dropping it. The fixture is
 * declared before the window, so the window is destroyed first.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

const QString kStartFromMenu = "メッセージ: プルダウンメニューのテスト開始から始めて下さい";

std::unique_ptr<MainWindow> StartWithRecords(UiFixture& fixture, int records) {
  fixture.WriteTitles({UiFixture::NumberedTitle("英単語", records)});
  return fixture.OpenMainWindow();
}

QComboBox& CountBox(QWidget& dialog) { return Child<QComboBox>(dialog, "TakuSu"); }

QStringList Entries(const QComboBox& box) {
  QStringList entries;
  for (int i = 0; i < box.count(); ++i) entries << box.itemText(i);
  return entries;
}

// Decides how Type() enters a text: "15" lies below 0x100 and goes in as key clicks, while a
// full-width digit such as １ (U+FF11) does not. An empty text counts as Latin-1 and then sends no
// keys.
bool IsLatin1(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Replaces the combo box's text as a user would type it.
void Type(QWidget& dialog, const QString& text) {
  // lineEdit() is null unless the combo box is editable, so this needs an editable box.
  QLineEdit& edit = *CountBox(dialog).lineEdit();
  // Backspace alone would remove a single character; with everything selected it also clears the
  // leading space of " 20".
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_Backspace);
  // Text beyond Latin-1 comes from an input method, as one commit string.
  if (IsLatin1(text)) {
    QTest::keyClicks(&edit, text);
    return;
  }
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(&edit, &commit);
}

void PressBack(QWidget& dialog) {
  QTest::mouseClick(&Child<QPushButton>(dialog, "PS_cancel"), Qt::LeftButton);
}

QString Takusu(MainWindow& main) { return QString::fromStdString(main.screen().Caption("LblTakusu")); }

}  // namespace

class ChoiceCountDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void design_data() {
    // platform is default-constructed and so an invalid QColor, which tells its rows apart from
    // those with a colour of their own.
    const QColor white(255, 255, 255), navy(0, 0, 128), platform;
    AddDesignColumns();
    AddDesignRow("frmTaku", "択数設定画面", {525, 3465, 3375, 3030}, white, navy, kPGothic, 14.25);
    AddDesignRow("Label1", "択数を設定して下さい", {360, 360, 2775, 375}, white, navy, kPGothic, 14.25);
    AddDesignRow("TakuSu", " 20", {1200, 1080, 975, 480}, platform, platform, kPGothic, 18);
    AddDesignRow("PS_cancel", "戻る", {960, 2040, 1455, 615}, platform, platform, kPGothic, 14.25);
  }

  void design() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(dialog);
    CheckDesignRow(*dialog);
  }

  void opensWithTheCountAndChangesNothingUntouched() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(dialog);
    // The box opens with a leading space that the list entries lack, so its text equals none of
    // them. Pressing Back on it must still count as no change: no message, and TestState stays
    // kNone.
    QCOMPARE(CountBox(*dialog).currentText(), " 20");
    QCOMPARE(Entries(CountBox(*dialog)), (QStringList{"5", "10", "15", "20"}));
    QCOMPARE(CountBox(*dialog).accessibleName(), "択数");
    SaveScreenshot(*dialog, "frmTaku");

    PressBack(*dialog);
    QVERIFY(!dialog->isVisible());
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(fixture.state.ChoiceCount, 20);
    QCOMPARE(fixture.state.TestState, test_state::kNone);
    QCOMPARE(Takusu(*main), " 20択問題");
  }

  void typingReplacesTheCountShown() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(dialog);
    // Sent without Type(), so nothing is cleared first. The test holds only if typing overwrites
    // the opening text; appended at its end, the keys would give " 2010".
    QTest::keyClicks(CountBox(*dialog).lineEdit(), "10");
    QCOMPARE(CountBox(*dialog).currentText(), "10");
  }

  // The list opens on the count in use, not on its first entry, and Enter
  // there keeps it.
  void theListOpensOnTheCountInUse() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    // Set after the main window is up but before the dialog opens, so the dialog has to pick up
    // the count at opening.
    fixture.state.ChoiceCount = 15;
    QWidget* dialog = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(dialog);
    QComboBox& box = CountBox(*dialog);
    QCOMPARE(box.currentText(), " 15");
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(box.view()->isVisible());
    // Rows count from 0 in 5, 10, 15, 20, so 15 is row 2.
    QCOMPARE(box.view()->currentIndex().row(), 2);
    QTest::keyClick(box.view(), Qt::Key_Return);
    QTRY_VERIFY(!box.view()->isVisible());
    QCOMPARE(box.currentText(), "15");
  }

  void picksAnEntry() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(dialog);
    PickFromList(CountBox(*dialog), 2);
    QCOMPARE(CountBox(*dialog).currentText(), "15");

    // Back applies the picked count, and since it differs from 20, the state moves to kMustStart
    // and the user is told to start from the menu.
    PressBack(*dialog);
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kStartFromMenu});
    QCOMPARE(Takusu(*main), "15択問題");
    QCOMPARE(fixture.state.ChoiceCount, 15);
    QCOMPARE(fixture.state.TestState, test_state::kMustStart);
    QVERIFY(!dialog->isVisible());
    QVERIFY(main->isVisible());
  }

  // choices, messages and takusu are the values expected after the press. In these rows, counts
  // below 5 are ignored silently and counts above 20 are refused with a message; both leave 20 in
  // force and the dialog open.
  void typed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("choices");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("takusu");

    QTest::newRow("3 does nothing") << "3" << false << false << 20 << QStringList{} << " 20択問題";
    // No completion to "10" or "20": a typed 1 or 2 stays below 5.
    QTest::newRow("1 stays 1") << "1" << false << false << 20 << QStringList{} << " 20択問題";
    QTest::newRow("2 by Enter stays 2") << "2" << true << false << 20 << QStringList{} << " 20択問題";
    QTest::newRow("25 is refused") << "25" << false << false << 20
                                   << QStringList{"メッセージ:  20まで設定可能です"} << " 20択問題";
    QTest::newRow("10 by Enter") << "10" << true << true << 10 << QStringList{kStartFromMenu} << "10択問題";
    QTest::newRow("above the question count")
        << "15" << false << true << 15 << QStringList{kStartFromMenu} << "15択問題";
    // Full width, as a Japanese keyboard types; the label shows the text as typed.
    QTest::newRow("full-width 15") << "１５" << false << true << 15 << QStringList{kStartFromMenu}
                                   << "１５択問題";
    QTest::newRow("full-width 3 does nothing")
        << "３" << false << false << 20 << QStringList{} << " 20択問題";
    QTest::newRow("full-width 25 is refused")
        << "２５" << true << false << 20 << QStringList{"メッセージ:  20まで設定可能です"} << " 20択問題";
  }

  void typed() {
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(bool, closes);
    QFETCH(int, choices);
    QFETCH(QStringList, messages);
    QFETCH(QString, takusu);

    UiFixture fixture;
    auto main = StartWithRecords(fixture, 7);
    QCOMPARE(fixture.state.QuestionCount, 7);
    QWidget* dialog = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(dialog);
    // hasFocus() below is true only in the active window, so the test waits for activation before
    // typing.
    QVERIFY(BecomesActive(*dialog));
    Type(*dialog, typed);
    if (byEnter) {
      QTest::keyClick(CountBox(*dialog).lineEdit(), Qt::Key_Return);
    } else {
      PressBack(*dialog);
    }

    QCOMPARE(MessagesShown(fixture.messenger), messages);
    // The dialog is read again after it closes, here and for its entries below, so closing must
    // hide it without deleting it at once.
    QCOMPARE(dialog->isVisible(), !closes);
    // A count not taken stays as typed instead of going back to " 20".
    if (!closes) QCOMPARE(CountBox(*dialog).currentText(), typed);
    // A count refused with a message is selected in its box, to be typed over.
    if (!closes && !messages.isEmpty()) {
      QVERIFY(CountBox(*dialog).hasFocus());
      QCOMPARE(CountBox(*dialog).lineEdit()->selectedText(), typed);
    }
    QCOMPARE(fixture.state.ChoiceCount, choices);
    QCOMPARE(Takusu(*main), takusu);
    // Enter applies the text and adds no entry to the list.
    QCOMPARE(Entries(CountBox(*dialog)).size(), 4);
  }

  void opensOnceAndAfreshAfterClosing() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(dialog);
    Type(*dialog, "15");

    QCOMPARE(OpenFromMenu(*main, "mnuTAKU", "frmTaku"), dialog);
    QCOMPARE(CountBox(*dialog).currentText(), "15");
    QCOMPARE(Entries(CountBox(*dialog)).size(), 4);

    // Closing the window, unlike pressing Back, drops the typed 15: the next opening shows " 20"
    // and no message appears.
    dialog->close();
    QWidget* again = OpenFromMenu(*main, "mnuTAKU", "frmTaku");
    QVERIFY(again);
    QCOMPARE(CountBox(*again).currentText(), " 20");
    QCOMPARE(Entries(CountBox(*again)).size(), 4);
    QVERIFY(fixture.messenger.messages.empty());
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::ChoiceCountDialogTest)
#include "test_choice_count_dialog.moc"
