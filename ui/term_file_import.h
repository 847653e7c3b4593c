#pragma once

#include <QWidget>
#include <string>

#include "ui/file_chooser.h"
#include "ui/window_context.h"
#include "ui/window_slot.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pokopen {

// frmNew: registers a new title with the records of a file the user picks
// through "参照" (a term file or comma-separated text). After an import the
// program must be restarted before the next test. It stays open; "戻る" closes it.
class TermFileImport final : public QWidget {
  Q_OBJECT

 public:
  TermFileImport(const WindowContext& context, QWidget& parent);

  // Sets the sizes of the title box and the file name, shows the dialog.
  bool RunOpeningSteps();

  // The path the file chooser hands on: kept for "登録" and shown.
  void ChooseFile(const QString& path);

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QLineEdit& title;     // txtTatol
    QLabel& fileName;     // lblFileName
    QPushButton& browse;  // cmdSansyou
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void Register();

  WindowContext context_;
  Controls controls_;
  std::string chosenFile_;  // empty until a file is chosen
  WindowSlot<FileChooser> chooser_;
};

}  // namespace pokopen
