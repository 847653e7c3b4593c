#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "ui/window_context.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace pokopen {

// frmSeiseki (成績): the history of a title's tests. A chart of the success
// rate and the first-check rate of each test, a table of the tests and the
// records missed most often at their first check, and 記録を消す for the
// title. Read again when another title is picked, when the data change and
// whenever the window becomes the active one, so it follows the tests run
// meanwhile.
class ResultsWindow final : public QWidget {
  Q_OBJECT

 public:
  ResultsWindow(const WindowContext& context, QWidget& parent);
  ~ResultsWindow() override;

  // Lists the titles, the one in use first, reads the first and shows the
  // window; false, after saying so, when the catalogue holds none.
  bool RunOpeningSteps();

 protected:
  void changeEvent(QEvent* event) override;
  // Enter presses the button that has the focus; the window has no default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QComboBox& titles;   // LstTitol
    QLabel& none;        // lblNasi
    QTableView& tests;   // grdTest
    QTableView& missed;  // grdMachigai
    QPushButton& clear;  // cmdKesu
    QPushButton& back;   // cmdModoru
  };
  static Controls BuildControls(QWidget& window);
  void BuildChart();

  // Lists the titles, the one in use first, keeping the one picked when it
  // is still there (by its number, so that a rename keeps it picked).
  void FillTitles();
  // Reads the picked title's history and shows it.
  void Refresh();
  void Clear();
  const TitleRecord* PickedTitle() const;  // nullptr while the list is empty

  WindowContext context_;
  Controls controls_;
  QChartView* chartView_ = nullptr;    // chtSeiseki
  QLineSeries* rates_ = nullptr;       // the success rate of each test
  QLineSeries* firstRates_ = nullptr;  // its rate right at the first check
  std::unique_ptr<QStandardItemModel> testRows_;
  std::unique_ptr<QStandardItemModel> missedRows_;
  std::vector<TitleRecord> titles_;  // in the order of the list
};

}  // namespace pokopen
