#pragma once

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

// The widgets of the form builder whose behaviour differs from Qt's own.
namespace pokopen {

// An option button that reacts to a click anywhere on it, not only on its
// indicator and text (a wide choice button is clicked far right of its
// text). An arrow key selects the option of the group it moves to.
//
// The picked option shows more than the dot of its indicator: a white frame
// a pixel inside its edge. An option that carries a mark for a screen reader (the
// right choice after a wrong check) shows it too, as a thick cyan frame
// around that, whatever colour its text has. Both leave the text's own
// colours as they are and differ from the yellow ring of the focus.
class WholeAreaOption final : public QRadioButton {
  Q_OBJECT

 public:
  using QRadioButton::QRadioButton;

  static constexpr int kMarkWidth = 4;  // the marked option's frame
  static constexpr int kPickWidth = 2;  // the picked option's frame, inside that

 protected:
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Gives every entry of the combo box, present and to come, the name a
// screen reader reads: its text without the blanks that fill it out to its
// field. The entries on show keep their text as it is.
void NameEntriesWithoutFillingBlanks(QComboBox& combo);

// An editable combo box that acts only on a pick from its list, by the
// mouse or by the keyboard in the open list: picked() tells of it. Typed
// text stays as typed: no completion, and neither Enter nor leaving the box
// picks the entry that the text happens to equal. The arrow keys open the
// list instead of stepping through it, and the mouse wheel passes over it.
class PickOnlyComboBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit PickOnlyComboBox(QWidget* parent);

 signals:
  void picked(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool typing_ = false;  // an activation now comes from the text, not from the list
};

// A label for a path: a path too long for it is shown with its middle left
// out ("…"). Its text stays the whole path, which is also its tooltip and
// what a screen reader reads.
class PathLabel final : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // The text as it is drawn.
  QString shownText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pokopen
