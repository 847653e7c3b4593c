// The program loads Qt's own Japanese texts, so the save dialog of the CSV
// export shows its columns and asks before replacing a file in Japanese.
// Runs the program's own start-up in an empty working folder.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/program.h"

int main(int argc, char* argv[]) {
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) return 1;
  return pokopen::RunProgram(argc, argv, [](QApplication&, pokopen::MainWindow&) {
    const QString column = QCoreApplication::translate("QFileSystemModel", "Name");
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    std::printf("the save dialog's first column: %s\nits question: %s\n", qPrintable(column),
                qPrintable(question));
    if (column == "Name" || question.startsWith("%1 already exists")) {
      std::printf("FAIL: Qt's own texts are not in Japanese (is qt6-translations-l10n installed?)\n");
      return 1;
    }
    return 0;
  });
}
