#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>

#include "core/directory_lock.h"
#include "support/ui_fixture.h"
#include "ui/program.h"

namespace pokopen {
namespace {

// Every entry of the working directory with its bytes.
QMap<QString, QByteArray> Snapshot() {
  QMap<QString, QByteArray> entries;
  for (const QString& name :
       QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    QFile file(name);
    entries[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not a file>");
  }
  return entries;
}

// Whether the kernel's table of locks shows an exclusive flock of the
// process on the working directory.
bool HoldsLockOnWorkingDirectory(qint64 pid) {
  struct stat directory {};
  if (::stat(".", &directory) != 0) return false;
  QFile locks("/proc/locks");
  if (!locks.open(QIODevice::ReadOnly)) return false;
  const QByteArray inodeEnding = ":" + QByteArray::number(static_cast<qulonglong>(directory.st_ino));
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // "1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF"
    if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[3] == "WRITE" &&
        fields[4] == QByteArray::number(pid) && fields[5].endsWith(inodeEnding)) {
      return true;
    }
  }
  return false;
}

}  // namespace

class ProgramLockTest : public QObject {
  Q_OBJECT

 private slots:
  void aSecondProgramOnTheDirectoryEndsWritingNothingUntilTheFirstIsKilled() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("Fruits", 3)});
    QProcess first;
    first.setWorkingDirectory(QDir::currentPath());
    first.start(PROGRAM_PATH, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(HoldsLockOnWorkingDirectory(first.processId()), 30000);
    const QMap<QString, QByteArray> before = Snapshot();

    bool ran = false;
    const int exitCode = RunHoldingWorkingDirectory(fixture.messenger, [&] {
      ran = true;
      return 0;
    });

    QCOMPARE(exitCode, 1);
    QVERIFY(!ran);
    QCOMPARE(fixture.messenger.messages,
             (std::vector<RecordingMessenger::Shown>{
                 {DirectoryInUseMessage(QDir::currentPath().toStdString()), "メッセージ"}}));
    QCOMPARE(Snapshot(), before);
    QCOMPARE(first.state(), QProcess::Running);

    // A killed program leaves no lock behind: the next one starts at once.
    first.kill();
    QVERIFY(first.waitForFinished());
    fixture.messenger.messages.clear();
    QCOMPARE(RunHoldingWorkingDirectory(fixture.messenger,
                                        [&] {
                                          ran = true;
                                          return 7;
                                        }),
             7);
    QVERIFY(ran);
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(Snapshot(), before);
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::ProgramLockTest)
#include "test_program_lock.moc"
