// A change of data made in one window reaches every other open window that
// shows the same data at once, without that window being brought to the
// front first.
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "core/main_controls.h"
#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

void Press(const QWidget& window, const char* button) {
  QTest::mouseClick(&Child<QPushButton>(window, button), Qt::LeftButton);
}

QString Text(const QWidget& window, const char* name) { return CaptionOf(Child<QWidget>(window, name)); }

// Answers the question on show wrong, by mouse, and goes on to the next.
void MissTheQuestion(MainWindow& main, const SharedState& state) {
  const int wrong = state.CorrectChoice == 1 ? 2 : 1;
  auto& choice = Child<QRadioButton>(*main.centralWidget(), controls::ChoiceButton(wrong).c_str());
  QTest::mouseClick(&choice, Qt::LeftButton, {}, choice.rect().center());
  Press(*main.centralWidget(), "cmdCheck");
  Press(*main.centralWidget(), "cmdNext");
}

}  // namespace

class DataNoticesTest : public QObject {
  Q_OBJECT

 private slots:
  // A test missed its first question; 一覧 deletes that question's record.
  void aDeletionInTheListReachesTheMainWindowTheRecordWindowAndTheReview() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 6)});
    auto main = fixture.OpenMainWindow();
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QTest::qWait(50);  // on screen a while, as a user sees it
    MissTheQuestion(*main, fixture.state);
    const std::int32_t missed = fixture.review.last->questions.front().record;

    QWidget* records = OpenActiveFromMenu(*main, "mnuDataMnt", "DataMnt");
    QVERIFY(records);
    QCOMPARE(Text(*records, "txtSansyo"), " 7");
    QWidget* review = OpenActiveFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QVERIFY(!Child<QLabel>(*review, "lblSakujo").isVisible());
    QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
    QVERIFY(list);
    auto& table = Child<QTableView>(*list, "grdItiran");
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(table.model()->index(missed - 1, 1)).center());
    fixture.messenger.answers = {true};
    Press(*list, "cmdSakujo");
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QVERIFY(list->isActiveWindow());

    // Every other window shows it while 一覧 is still in front.
    QCOMPARE(Text(*main->centralWidget(), "TotalSu"), "5");
    QCOMPARE(Text(*records, "txtWrite"), " 5");
    const auto& deleted = Child<QLabel>(*review, "lblSakujo");
    QVERIFY(deleted.isVisible());
    QCOMPARE(deleted.text(), "このテストの 1 問は、そのあとレコードが削除されたため除きました");
    // Brought to the front, the record window stands at the free position again.
    records->activateWindow();
    QVERIFY(BecomesActive(*records));
    QCOMPARE(Text(*records, "txtSansyo"), " 6");
  }

  // A title made in its dialog is offered at once by 一覧, CSV書き出し and
  // the record window, all open meanwhile.
  void aTitleCreationReachesTheListTheExportAndTheRecordWindow() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 6)});
    auto main = fixture.OpenMainWindow();
    QWidget* records = OpenActiveFromMenu(*main, "mnuDataMnt", "DataMnt");
    QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
    QWidget* exporter = OpenActiveFromMenu(*main, "mnuCsvKakidasi", "frmCsvKakidasi");
    QVERIFY(records && list && exporter);
    for (QWidget* window : {records, list, exporter})
      QCOMPARE(Child<QComboBox>(*window, "LstTitol").count(), 1);

    QWidget* dialog = OpenFromMenu(*main, "mnuTitleMake", "frmTatol");
    QVERIFY(dialog);
    auto& box = Child<QLineEdit>(*dialog, "txtTatol");
    box.setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("動物"));
    QApplication::sendEvent(&box, &commit);
    Press(*dialog, "cmdTatolSetei");
    QCOMPARE(MessagesShown(fixture.messenger).value(0), "メッセージ: タイトル名 [動物] を登録しました");

    for (QWidget* window : {records, list, exporter}) {
      const auto& titles = Child<QComboBox>(*window, "LstTitol");
      QCOMPARE(titles.count(), 2);
      QVERIFY(titles.itemText(0).trimmed() == "動物" || titles.itemText(1).trimmed() == "動物");
    }
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::DataNoticesTest)
#include "test_data_notices.moc"
