#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "core/files/catalogue.h"
#include "ui/window_context.h"

class QLineEdit;
class QTableView;

namespace pokopen {

class TitleTableModel;

// frmTitleKanri (タイトル管理): the catalogue's titles with their numbers and
// record counts; the selected one is renamed to the text typed in the window
// (名前変更) or deleted with its term file (削除), the titles after it moving
// down one number. The list is read again when the window becomes active and
// after every change.
class TitleManagementWindow final : public QWidget {
  Q_OBJECT

 public:
  TitleManagementWindow(const WindowContext& context, QWidget& parent);
  ~TitleManagementWindow() override;

  // Lists the titles, selects the first and shows the window; false, after
  // saying so, when the catalogue holds none.
  bool RunOpeningSteps();

 protected:
  bool event(QEvent* event) override;
  // Enter on the table goes on to the name box.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QTableView& table;  // grdTitle
    QLineEdit& name;    // txtTatol
  };
  static Controls BuildControls(QWidget& window);

  // Reads the titles again, keeping the row selected (or the last one).
  void Reload();
  void Select(int row);
  // The record of the selected row; nothing, after saying so, when none is.
  std::optional<TitleRecord> Selected();
  void Rename();
  void Delete();

  WindowContext context_;
  Controls controls_;
  std::unique_ptr<TitleTableModel> model_;
};

}  // namespace pokopen
