#include "ui/form_controls.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include "ui/qt_text.h"

namespace pokopen {

namespace {

const QColor kPickColour{255, 255, 255};
const QColor kMarkColour{0, 255, 255};

// A frame of that width inside the rectangle's edge.
void DrawFrame(QPainter& painter, const QRect& rect, int width, const QColor& colour) {
  QPainterPath frame;
  frame.setFillRule(Qt::OddEvenFill);
  frame.addRect(rect);
  frame.addRect(rect.adjusted(width, width, -width, -width));
  painter.fillPath(frame, colour);
}

bool IsArrow(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Sets a flag for the time of one call.
class FlagWhile {
 public:
  explicit FlagWhile(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagWhile() { flag_ = false; }
  FlagWhile(const FlagWhile&) = delete;
  FlagWhile& operator=(const FlagWhile&) = delete;

 private:
  bool& flag_;
};

// The text part of a PickOnlyComboBox. Enter in it, and leaving it, make the
// combo box activate the entry the text equals; the flag says that such an
// activation comes from the text, not from the list.
class TypedText final : public QLineEdit {
 public:
  TypedText(QWidget* parent, bool& typing) : QLineEdit(parent), typing_(typing) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const FlagWhile typing(typing_);
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    const FlagWhile typing(typing_);
    QLineEdit::focusOutEvent(event);
  }

 private:
  bool& typing_;
};

}  // namespace

bool WholeAreaOption::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void WholeAreaOption::keyPressEvent(QKeyEvent* event) {
  QRadioButton::keyPressEvent(event);
  if (!IsArrow(event->key())) return;
  // Qt moves the focus, but selects the option reached only when the one
  // left was selected; options in a group select the one they move to.
  auto* reached = qobject_cast<QRadioButton*>(window()->focusWidget());
  if (reached != nullptr && reached != this && reached->parentWidget() == parentWidget() &&
      !reached->isChecked()) {
    reached->click();
  }
}

void WholeAreaOption::paintEvent(QPaintEvent* event) {
  QRadioButton::paintEvent(event);
  const bool marked = !accessibleDescription().isEmpty();
  if (!marked && !isChecked()) return;
  QPainter painter(this);
  QRect edge = rect();
  if (marked) {
    DrawFrame(painter, edge, kMarkWidth, kMarkColour);
    edge.adjust(kMarkWidth, kMarkWidth, -kMarkWidth, -kMarkWidth);
  }
  // A pixel in, clear of the inner line of the focus ring that the picked
  // option mostly has.
  if (isChecked()) DrawFrame(painter, edge.adjusted(1, 1, -1, -1), kPickWidth, kPickColour);
}

void NameEntriesWithoutFillingBlanks(QComboBox& combo) {
  QAbstractItemModel* model = combo.model();
  const auto name = [model](int first, int last) {
    for (int row = first; row <= last; ++row) {
      const QModelIndex entry = model->index(row, 0);
      const QString text = entry.data(Qt::DisplayRole).toString();
      // An entry without such blanks is read by its text as it is.
      if (const QString spoken = WithoutFillingBlanks(text); spoken.size() < text.size())
        model->setData(entry, spoken, Qt::AccessibleTextRole);
    }
  };
  name(0, model->rowCount() - 1);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, &combo,
                   [name](const QModelIndex&, int first, int last) { name(first, last); });
}

PickOnlyComboBox::PickOnlyComboBox(QWidget* parent) : QComboBox(parent) {
  // The line edit given makes the box editable; setEditable(true) first would
  // build one of Qt's own and lay its text out, only to replace it at once.
  setLineEdit(new TypedText(this, typing_));
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (!typing_) emit picked(index);
  });
}

void PickOnlyComboBox::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    showPopup();
    return;
  }
  QComboBox::keyPressEvent(event);
}

// Every step of the wheel would pick an entry.
void PickOnlyComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

QString PathLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

bool PathLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && !text().isEmpty()) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    return true;
  }
  return QLabel::event(event);
}

void PathLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                        shownText(), foregroundRole());
}

}  // namespace pokopen
