#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "core/maintenance/record_maintenance.h"
#include "ui/qt_screen.h"
#include "ui/window_context.h"

class QLineEdit;

namespace pokopen {

struct RecordBoxes;

// DataMnt: browses, corrects, appends and deletes the records of a title,
// one record at a time. It works on the title it shows, which a pick in it
// also puts in use for the quiz.
class RecordMaintenanceWindow final : public QWidget {
  Q_OBJECT

 public:
  RecordMaintenanceWindow(const WindowContext& context, QWidget& parent);

  // Opens on the first title and shows the window; false, without showing
  // it, when the catalogue holds no title.
  bool RunOpeningSteps();

  // Shows the record at position of the title (as its catalogue record
  // holds it), which becomes the window's, as a pick in its title box does.
  void ShowRecord(const std::string& title, std::int32_t position);

 protected:
  // Enter presses the button that has the focus; the window has no default button.
  void keyPressEvent(QKeyEvent* event) override;
  // Back from another window, which may have removed records of its title:
  // the window shows where it now stands.
  bool event(QEvent* event) override;

 private:
  // Runs one step on this window's own controls and record; gives whether it went through.
  template <typename Step>
  bool Run(Step step) {
    return context_.Perform(
        [&](Context& context) {
          RecordWindow window{context, editing_};
          return step(window);
        },
        screen_);
  }

  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QLineEdit& term;  // txtEigo
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  // Runs a step that writes, handing it what the boxes hold; when it
  // refuses what a box holds, that box gets the focus.
  bool RunWrite(bool (*step)(RecordWindow&, const RecordBoxes&));

  void PickTitle();
  void Previous();
  void Next();
  void Replace();
  void Append();
  void Delete();
  void Back();
  void FocusTermBox();

  WindowContext context_;
  QtScreen screen_;  // this window's own controls, by name
  Controls controls_;
  RecordEditing editing_;  // the title, file and record it works on
};

}  // namespace pokopen
