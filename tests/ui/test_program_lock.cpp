#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/files/directory_lock.h"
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

// Whether the kernel's table of locks shows an exclusive lock of the kind
// ("FLOCK", "OFDLCK") held by owner (a process id; -1 for a lock of an open
// file description, which belongs to no process) on the file at path.
bool ShowsLock(const QByteArray& kind, qint64 owner, const char* path) {
  struct stat file {};
  if (::stat(path, &file) != 0) return false;
  QFile locks("/proc/locks");
  if (!locks.open(QIODevice::ReadOnly)) return false;
  const QByteArray inodeEnding = ":" + QByteArray::number(static_cast<qulonglong>(file.st_ino));
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // "1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF"
    if (fields.size() >= 6 && fields[1] == kind && fields[3] == "WRITE" &&
        fields[4] == QByteArray::number(owner) && fields[5].endsWith(inodeEnding)) {
      return true;
    }
  }
  return false;
}

bool HoldsLockOnWorkingDirectory(qint64 pid) {
  return ShowsLock("FLOCK", pid, ".") && ShowsLock("OFDLCK", -1, kLockFileName);
}

// A FUSE view of a folder that passes locks on to the folder's own file
// system (bindfs), unmounted when it goes. Mounted() is false where bindfs
// or FUSE is not to be had.
class ForwardingView {
 public:
  explicit ForwardingView(const QString& folder) {
    mounted_ = view_.isValid() && QProcess::execute("bindfs", {"--multithreaded", "--enable-lock-forwarding",
                                                               folder, view_.path()}) == 0;
  }
  ~ForwardingView() {
    if (mounted_ && QProcess::execute("fusermount3", {"-u", view_.path()}) != 0)
      QProcess::execute("umount", {view_.path()});
  }
  ForwardingView(const ForwardingView&) = delete;
  ForwardingView& operator=(const ForwardingView&) = delete;

  bool Mounted() const { return mounted_; }
  QString path() const { return view_.path(); }

 private:
  QTemporaryDir view_;
  bool mounted_ = false;
};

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

  // A link at the lock file's name would let a second program in through a
  // view of the folder that sees no flock: the start refuses it instead.
  void aStartWithALinkAtTheLockFileEndsWritingNothing() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("Fruits", 3)});
    QTemporaryDir outside;
    QVERIFY(QFile::link(outside.filePath("elsewhere.lock"), kLockFileName));
    const QMap<QString, QByteArray> before = Snapshot();

    bool ran = false;
    const int exitCode = RunHoldingWorkingDirectory(fixture.messenger, [&] {
      ran = true;
      return 0;
    });

    QCOMPARE(exitCode, 1);
    QVERIFY(!ran);
    const std::string refused = "作業フォルダー " + QDir::currentPath().toStdString() +
                                " のロックファイル .pokopen-quiz.lock がシンボリックリンクのため、"
                                "別に起動している「ぽこぺんくいず」と同時に使うのを防げません。\n"
                                ".pokopen-quiz.lock を削除してから起動して下さい。"
                                "こちらは何も読み書きせずに終了します";
    QCOMPARE(fixture.messenger.messages, (std::vector<RecordingMessenger::Shown>{{refused, "メッセージ"}}));
    QCOMPARE(Snapshot(), before);
    QVERIFY(!QFile::exists(outside.filePath("elsewhere.lock")));
  }

  // A lock on the folder itself stays in the view it was taken through; the
  // lock on the lock file reaches the folder below the view.
  void aSecondProgramThroughAViewThatForwardsLocksEndsWritingNothing() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("Fruits", 3)});
    const QString folder = QDir::currentPath();
    ForwardingView view(folder);
    if (!view.Mounted()) QSKIP("no bindfs, or no FUSE mount allowed here");
    QProcess first;
    first.setWorkingDirectory(folder);
    first.start(PROGRAM_PATH, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(HoldsLockOnWorkingDirectory(first.processId()), 30000);

    QVERIFY(QDir::setCurrent(view.path()));
    const QMap<QString, QByteArray> before = Snapshot();
    bool ran = false;
    const int exitCode = RunHoldingWorkingDirectory(fixture.messenger, [&] {
      ran = true;
      return 0;
    });
    const QMap<QString, QByteArray> after = Snapshot();
    QVERIFY(QDir::setCurrent(folder));
    first.kill();
    QVERIFY(first.waitForFinished());

    QCOMPARE(exitCode, 1);
    QVERIFY(!ran);
    QCOMPARE(fixture.messenger.messages,
             (std::vector<RecordingMessenger::Shown>{
                 {DirectoryInUseMessage(view.path().toStdString()), "メッセージ"}}));
    QCOMPARE(after, before);
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::ProgramLockTest)
#include "test_program_lock.moc"
