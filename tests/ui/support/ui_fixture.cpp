/*
 * Gives a window test its surroundings: a temporary current directory, message boxes that are
 * recorded, and a main window built on the fixture's own objects. File names without a folder
 * resolve in that directory, so a fixture has to exist before titles are written. Tests queue
 * answers first, write the titles, then open the window. Set-up that cannot go on ends the whole
 * run through qFatal, whereas an unexpected question fails just the running test.
 */
#include "support/ui_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "core/files/catalogue.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/results_module.h"
#include "ui/results_window_opener.h"

namespace pokopen {

void RecordingMessenger::ShowMessage(std::string_view text, std::string_view title) {
  messages.push_back({std::string(text), std::string(title)});
}

bool RecordingMessenger::Ask(std::string_view question, std::string_view title, Answer byDefault) {
  // Both lists grow before the queue is looked at, so an unexpected question is recorded too and
  // the two stay in step.
  defaultAnswers.push_back(byDefault);
  questions.push_back({std::string(question), std::string(title)});
  if (answers.empty()) {
    // qFail marks the test as failed but does not leave this function, so a return value is still
    // needed.
    QTest::qFail(("unexpected question: " + std::string(question)).c_str(), __FILE__, __LINE__);
    return false;
  }
  const bool answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

UiFixture::UiFixture() : previousDir_(QDir::currentPath()) {
  // The static's initialiser runs once per process, when the first fixture is built; later
  // fixtures skip it.
  static const bool fontsInstalled = [] {
    InstallFonts();
    // The tests link the results window rather than load its module.
    LinkResultsWindow(&MakeResultsWindowOpener);
    return true;
  }();
  Q_UNUSED(fontsInstalled);
  if (!dir_.isValid()) qFatal("no temporary directory: %s", qPrintable(dir_.errorString()));
  QDir::setCurrent(dir_.path());
  // Reads the member at each call, so a test can move the clock after the window is open.
  learning.now = [this] { return now; };
}

// The body runs before the members are destroyed, so the current directory is left before dir_
// removes it.
UiFixture::~UiFixture() { QDir::setCurrent(previousDir_); }

void UiFixture::WriteTitles(const std::vector<TitleFixture>& titles) {
  for (const TitleFixture& title : titles) {
    const TitleRecord record = MakeTitleRecord(title.title);
    AppendTitle(record);
    const std::string termFile = CreateTermFile(record);
    std::int32_t n = 0;
    for (const auto& [term, content] : title.records) {
      TermRecord termRecord = BlankTermRecord();
      termRecord.term = term;
      termRecord.content = content;
      // Record numbers start at 1 and start again for each title.
      WriteTerm(termFile, ++n, termRecord);
    }
  }
}

TitleFixture UiFixture::JapaneseTitle() {
  return {"基本の英単語",
          {{"apple", "りんご"},
           {"book", "本"},
           {"cat", "猫"},
           {"dog", "犬"},
           {"egg", "卵"},
           {"fish", "魚"},
           {"green", "緑色"}}};
}

TitleFixture UiFixture::NumberedTitle(std::string title, int n) {
  TitleFixture fixture{std::move(title), {}};
  for (int i = 1; i <= n; ++i)
    fixture.records.emplace_back("term" + std::to_string(i), "content" + std::to_string(i));
  return fixture;
}

void UiFixture::CopyPictures() {
  for (const char* name : {"FACE02.ICO", "MISC20.ICO"}) {
    const QString source = QStringLiteral(RESOURCES_DIR "/") + QLatin1String(name);
    // QFile::copy does not overwrite, so a second call in the same fixture ends the run.
    if (!QFile::copy(source, Path(QLatin1String(name))))
      qFatal("cannot copy %s into the working directory", qPrintable(source));
  }
}

std::unique_ptr<MainWindow> UiFixture::OpenMainWindow() {
  auto window = std::make_unique<MainWindow>(state, review, random, messenger, changes, learning);
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) qFatal("the main window was never exposed");
  return window;
}

QString UiFixture::Path(const QString& fileName) const { return dir_.filePath(fileName); }

QByteArray UiFixture::ReadFile(const QString& fileName) const {
  QFile file(Path(fileName));
  // A file that cannot be opened gives the same empty result as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void SaveScreenshot(QWidget& widget, const QString& name) {
  const QString folder = QStringLiteral(SCREENSHOT_DIR);
  QDir().mkpath(folder);
  const QString path = folder + "/" + name + ".png";
  if (!widget.grab().save(path)) qFatal("cannot save the screenshot %s", qPrintable(path));
}

}  // namespace pokopen
