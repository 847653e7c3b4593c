#pragma once

#include <QWidget>
#include <string>

#include "ui/file_chooser.h"
#include "ui/window_context.h"
#include "ui/window_slot.h"

#include "core/maintenance/list_conversion.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace pokopen {

// frmNew: registers a new title with the records of a file the user picks
// through "参照" (a term file or comma-separated text). After an import the
// program must be restarted before the next test. It stays open; "戻る" closes it.
// Once a file is chosen it shows the first records as the import would
// register them and how the file is written, and follows the check box that
// keeps a list's first line (its heading) from being registered.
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
    QLabel& form;         // lblKeisiki: the separator and encoding found
    QTableView& preview;  // grdMihon
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void Register();
  // Reads the chosen file's first records again and shows them.
  void Preview();
  HeadingLine Heading() const;

  WindowContext context_;
  Controls controls_;
  QCheckBox& heading_;           // chkMidashi
  QStandardItemModel* preview_;  // the records the table shows, owned by the window
  std::string chosenFile_;       // empty until a file is chosen
  WindowSlot<FileChooser> chooser_;
};

}  // namespace pokopen
