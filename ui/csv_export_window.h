#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/files/catalogue.h"
#include "ui/window_context.h"

class QComboBox;

namespace pokopen {

// frmCsvKakidasi (CSV書き出し): asks which title to take out, then where to
// save it through the standard save dialog, and writes it as comma-separated
// or, when the dialog's type says so, tab-separated UTF-8. It stays open;
// "戻る" closes it.
class CsvExportWindow final : public QWidget {
  Q_OBJECT

 public:
  CsvExportWindow(const WindowContext& context, QWidget& parent);

  // Lists the titles, the one in use first, and shows the window; false,
  // after saying so, when the catalogue holds none.
  bool RunOpeningSteps();

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QComboBox& titles;  // LstTitol
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  // Lists the titles, the one in use first.
  void FillTitles();
  void Export();

  WindowContext context_;
  Controls controls_;
  std::vector<TitleRecord> titles_;  // in the order of the list
};

}  // namespace pokopen
