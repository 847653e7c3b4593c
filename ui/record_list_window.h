#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/files/catalogue.h"
#include "ui/window_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;

namespace pokopen {

class RecordTableModel;

// frmItiran (一覧): every record of a title in one table, narrowed as a
// search text is typed; a row opens in the record maintenance window, and
// selected rows can be deleted. The table is read from the term file when the window
// opens, when it becomes the active window again and after every change, so
// it never shows a record the file does not hold.
class RecordListWindow final : public QWidget {
  Q_OBJECT

 public:
  RecordListWindow(const WindowContext& context, QWidget& parent);
  ~RecordListWindow() override;

  // Lists the titles, the one in use first, reads the first and shows the
  // window; false, after saying so, when the catalogue holds none.
  bool RunOpeningSteps();

 protected:
  bool event(QEvent* event) override;
  // Enter presses the button that has the focus; the window has no default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QComboBox& titles;   // LstTitol
    QLineEdit& search;   // txtKensaku
    QTableView& table;   // grdItiran
    QLabel& shownCount;  // lblKensu
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  // Lists the titles, the one in use first.
  void FillTitles();
  // Reads the picked title's term file again and shows what the search
  // holds; false when the user cancelled the read (no rows show then).
  bool Reload();
  void Filter();
  // Enter or a double click: the record of the row in the record maintenance window.
  void OpenRecord(const QModelIndex& row);
  // 削除 or the Delete key: the selected rows' records, after one question.
  void DeleteSelected();
  const TitleRecord* PickedTitle() const;  // nullptr before the list is filled

  WindowContext context_;
  Controls controls_;
  std::unique_ptr<RecordTableModel> model_;
  std::vector<TitleRecord> titles_;  // in the order of the list
  bool reading_ = false;             // within Reload
  bool upToDate_ = false;            // read, and no other window active since
};

}  // namespace pokopen
