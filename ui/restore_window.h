#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/files/backup.h"
#include "ui/window_context.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace pokopen {

// frmBackup (バックアップから戻す): the backups of the working directory,
// newest first, with what is wrong with each that cannot be restored; 戻す
// puts the files of the selected one back. The list is read again after
// every change and whenever the window comes to the front, so a backup made
// or removed meanwhile shows at once.
class RestoreWindow final : public QWidget {
  Q_OBJECT

 public:
  RestoreWindow(const WindowContext& context, QWidget& parent);
  ~RestoreWindow() override;

  // Lists the backups and shows the window; it opens with none too.
  bool RunOpeningSteps();

 protected:
  bool event(QEvent* event) override;
  // Enter presses the button that has the focus; the window has no default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QTableView& table;     // grdBackup
    QLabel& state;         // lblState
    QPushButton& restore;  // cmdModosu
  };
  static Controls BuildControls(QWidget& window);

  // Reads the list again, keeping the selected backup selected where it is still there.
  void Reload();
  // 戻す is offered for a selected backup that can be restored.
  void OfferRestore();
  void RestoreSelected();
  const Backup* Selected() const;

  WindowContext context_;
  Controls controls_;
  std::unique_ptr<QStandardItemModel> model_;
  std::vector<Backup> backups_;  // as the rows show them
};

}  // namespace pokopen
