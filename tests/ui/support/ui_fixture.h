#pragma once

#include <QString>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/backup.h"
#include "core/history/learning.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "ui/messenger.h"

namespace pokopen {

class MainWindow;

// Records message boxes and beeps instead of showing them.
class RecordingMessenger final : public Messenger {
 public:
  struct Shown {
    std::string text;
    std::string title;
    bool operator==(const Shown&) const = default;
  };
  void ShowMessage(std::string_view text, std::string_view title) override;
  // Records the question and gives the next answer queued in `answers`; a
  // question nobody prepared an answer for fails the test and answers いいえ.
  bool Ask(std::string_view question, std::string_view title, Answer byDefault) override;
  void Beep() override { ++beeps; }

  std::vector<Shown> messages;
  std::vector<Shown> questions;
  std::vector<bool> answers;
  std::vector<Answer> defaultAnswers;  // of each question, in order
  int beeps = 0;
};

// One title of a test's catalogue: its title and its (term, content) records.
struct TitleFixture {
  std::string title;
  std::vector<std::pair<std::string, std::string>> records;
};

// Each window test builds one of these on the stack: a fresh temporary
// working directory (the current directory while it lives), a state record,
// a replayable random source, a recording messenger, the history of
// changes that undo takes back and a learning whose database lies in that
// directory and whose clock the test sets, handed to the main window it opens.
class UiFixture {
 public:
  UiFixture();
  ~UiFixture();
  UiFixture(const UiFixture&) = delete;
  UiFixture& operator=(const UiFixture&) = delete;

  // Writes tatol.txt and one tangoNN.txt per title through the core's own
  // operations, numbered 01, 02, ... in order.
  void WriteTitles(const std::vector<TitleFixture>& titles);

  // n records ("term1", "content1") ... ("termN", "contentN").
  static TitleFixture NumberedTitle(std::string title, int n);

  // Seven records with Japanese text on both sides ("apple", "りんご") ...,
  // for the pictures and the glyphs.
  static TitleFixture JapaneseTitle();

  // Copies FACE02.ICO and MISC20.ICO from resources/ into the working directory.
  void CopyPictures();

  // The main window on this fixture's state, built (start-up run) and shown,
  // exposed before it is returned.
  std::unique_ptr<MainWindow> OpenMainWindow();

  QString Path(const QString& fileName) const;  // inside the working directory
  QByteArray ReadFile(const QString& fileName) const;

  SharedState state;
  TestReview review;
  RandomSource random{[] { return std::uint64_t{12345}; }};
  RecordingMessenger messenger;
  ChangeHistory changes;
  std::time_t now = 1'700'000'000;  // the learning's clock
  Learning learning;                // its database in the working directory, as the program's

 private:
  QTemporaryDir dir_;
  QString previousDir_;
};

// Saves a picture of the widget under the build's screenshots folder.
void SaveScreenshot(QWidget& widget, const QString& name);

}  // namespace pokopen
