/*
 * Checks that the day's backup waits for a window's first paint and that a failed one costs a
 * single message. Each test arms KeepDailyBackupAfterFirstPaint on a plain QWidget before showing
 * it, then polls, since the result may come only after the window is exposed.
 */
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include "core/files/backup.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/daily_backup.h"

namespace pokopen {

class DailyBackupTest : public QObject {
  Q_OBJECT

 private slots:
  // The day's backup, with a copy of the history of answers, is kept once
  // the window has painted, not before.
  void theDailyBackupFollowsTheFirstPaint() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 3)});
    // Puts an answer history in place, so the backup has one to copy as its last file.
    QVERIFY(fixture.learning.history.BeginTest({"一", true, 3, 5, 1800000000}));
    QWidget window;
    KeepDailyBackupAfterFirstPaint(window, fixture.messenger, fixture.learning.history,
                                   [] { return std::time_t{1800000000}; });
    // Runs the pending events while the window is still hidden, so a backup that did not wait for
    // a paint would show here.
    QCoreApplication::processEvents();
    QVERIFY(!QDir(fixture.Path("backup")).exists());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(ListBackups().size(), std::size_t{1});
    const Backup kept = ListBackups().front();
    QCOMPARE(kept.kind, BackupKind::kDaily);
    QCOMPARE(kept.files.size(), std::size_t{3});
    QCOMPARE(kept.files.back().name, std::string(kHistoryFileName));
    QCOMPARE(FilesUnder(fixture.Path("backup/" + QString::fromStdString(kept.folder))).value("tango01.txt"),
             fixture.ReadFile("tango01.txt"));
    QVERIFY(fixture.messenger.messages.empty());
  }

  void aDailyBackupThatFailsIsOneMessageAndTheProgramGoesOn() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 3)});
    QFile blocker(fixture.Path("backup"));  // a file where the folder would be
    // Opening for writing creates the file, which keeps a folder of that name from being made.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QWidget window;
    KeepDailyBackupAfterFirstPaint(window, fixture.messenger, fixture.learning.history);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(fixture.messenger.messages.size(), std::size_t{1});
    const std::string& text = fixture.messenger.messages[0].text;
    QVERIFY2(text.starts_with("毎日のバックアップを作れませんでした。") &&
                 text.find("backup") != std::string::npos,
             text.c_str());
    // The blocking file is still there, so a second attempt would fail too and add a second
    // message.
    window.update();
    QTest::qWait(50);  // a second paint makes no second attempt
    QCOMPARE(fixture.messenger.messages.size(), std::size_t{1});
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::DailyBackupTest)
#include "test_daily_backup.moc"
