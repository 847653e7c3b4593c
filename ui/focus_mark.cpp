#include "ui/focus_mark.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace pokopen {

namespace {

constexpr int kRingWidth = 3;  // pixels outside the control
const QColor kRingColour{255, 255, 0};
const QColor kInnerLineColour{0, 0, 0};

// A widget above every control of the surface, covering the focused one and
// a ring around it; it lets the mouse through and draws the ring only.
class FocusMark final : public QWidget {
 public:
  explicit FocusMark(QWidget& surface) : QWidget(&surface) {
    setObjectName("focusMark");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect control = rect().adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRect(rect());
    ring.addRect(control);
    painter.fillPath(ring, kRingColour);
    painter.setPen(kInnerLineColour);
    painter.drawRect(control.adjusted(0, 0, -1, -1));
  }

 private:
  void Follow(QWidget* focused) {
    // The text part of a combo box stands for the box.
    if (focused != nullptr && qobject_cast<QComboBox*>(focused->parentWidget()))
      focused = focused->parentWidget();
    // The surface is the parent, wherever the window put it (a scroll area's).
    QWidget* surface = parentWidget();
    if (focused == nullptr || !surface->isAncestorOf(focused)) {
      hide();
      return;
    }
    const QRect place(focused->mapTo(surface, QPoint(0, 0)), focused->size());
    setGeometry(place.adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth));
    show();
    raise();
    update();
  }
};

}  // namespace

void ShowFocusMark(QWidget& surface) { new FocusMark(surface); }

}  // namespace pokopen
