#include "ui/screen_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

namespace pokopen {

namespace {

// Room kept around a control scrolled into view: its focus ring and a little air.
constexpr int kFocusMargin = 8;

// What a window manager's frame takes when no shown window tells: a title
// bar and thin borders.
constexpr QMargins kAssumedFrame{4, 32, 4, 4};

std::optional<QMargins> ShownFrame(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr || !handle->isVisible()) return std::nullopt;
  const QMargins frame = handle->frameMargins();
  if (frame.isNull()) return std::nullopt;
  return frame;
}

// An X11 window manager tells a window's frame only once it is mapped, so
// before the first show the frame of a window already shown stands for it.
QMargins ExpectedFrame(const QWidget& window) {
  if (const auto own = ShownFrame(window)) return *own;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (const auto frame = ShownFrame(*other)) return *frame;
  }
  return kAssumedFrame;
}

// The surface that holds the controls: a main window's central widget, or
// the window itself.
QWidget& SurfaceOf(QWidget& window) {
  if (auto* main = qobject_cast<QMainWindow*>(&window); main != nullptr && main->centralWidget() != nullptr)
    return *main->centralWidget();
  return window;
}

QSize DesignSize(QWidget& window) {
  if (auto* main = qobject_cast<QMainWindow*>(&window)) return main->sizeHint();
  return window.size();
}

// The room inside the frame that the screen's available area leaves a window.
QSize RoomFor(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return {};
  return screen->availableGeometry().size().shrunkBy(ExpectedFrame(window));
}

// The scroll area's size for a surface in a room, with the bars it needs.
QSize AreaSize(QSize surface, QSize room, QSize bars) {
  bool horizontal = surface.width() > room.width();
  bool vertical = surface.height() > room.height();
  // A bar takes room from the other direction, which may then need its own.
  for (int pass = 0; pass < 2; ++pass) {
    vertical = vertical || (horizontal && surface.height() + bars.height() > room.height());
    horizontal = horizontal || (vertical && surface.width() + bars.width() > room.width());
  }
  return {std::min(surface.width() + (vertical ? bars.width() : 0), room.width()),
          std::min(surface.height() + (horizontal ? bars.height() : 0), room.height())};
}

QScrollArea& NewScrollArea() {
  auto* area = new QScrollArea;
  area->setObjectName("screenFit");
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // the controls take the focus, not the area
  area->setWidgetResizable(false);
  QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
    // The text part of a combo box stands for the box.
    if (now != nullptr && qobject_cast<QComboBox*>(now->parentWidget())) now = now->parentWidget();
    if (now == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(now)) return;
    // The whole control, not only its cursor or current cell as
    // ensureWidgetVisible would; its top-left part when it is larger than the view.
    const QRect place(now->mapTo(area->widget(), QPoint(0, 0)), now->size());
    area->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + kFocusMargin,
                        place.height() / 2 + kFocusMargin);
  });
  return *area;
}

// Moves every control of a window that carries them itself onto a surface of
// its own, which inherits the window's colours and font.
QWidget& MoveControlsToSurface(QWidget& window) {
  auto* surface = new QWidget(&window);
  surface->setFixedSize(window.size());
  surface->setBackgroundRole(window.backgroundRole());
  for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control == surface || control->isWindow()) continue;
    const bool hidden = control->isHidden();
    control->setParent(surface);
    control->setHidden(hidden);
  }
  return *surface;
}

// Puts the window's surface into a scroll area that takes its place.
QScrollArea& WrapInScrollArea(QWidget& window) {
  QScrollArea& area = NewScrollArea();
  if (auto* main = qobject_cast<QMainWindow*>(&window)) {
    main->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    area.setWidget(main->takeCentralWidget());
    main->setCentralWidget(&area);
    return area;
  }
  QWidget& surface = MoveControlsToSurface(window);
  area.setWidget(&surface);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&area);
  return area;
}

int Clamp(int place, int low, int high) { return std::max(low, std::min(place, high)); }

}  // namespace

double FittingScale(const QWidget& surface, QSize design) {
  const QWidget& window = *surface.window();
  QSize room = RoomFor(window);
  if (room.isEmpty() || design.isEmpty()) return 1;
  if (const auto* main = qobject_cast<const QMainWindow*>(&window);
      main != nullptr && &window != &surface && main->menuWidget() != nullptr)
    room.rheight() -= main->menuWidget()->sizeHint().height();
  const double fit = std::min(static_cast<double>(room.width()) / design.width(),
                              static_cast<double>(room.height()) / design.height());
  if (fit >= 1) return 1;
  // Down to a hundredth, so that the rounded sizes fit too.
  return std::max(std::floor(fit * 100) / 100, kSmallestFitScale);
}

void FitToScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QMargins frame = ExpectedFrame(window);
  const QSize design = DesignSize(window);
  const QSize room = available.size().shrunkBy(frame);

  QSize size = design;
  if (design.width() > room.width() || design.height() > room.height()) {
    const QSize surface = SurfaceOf(window).size();
    const QSize chrome = design - surface;  // a main window's menu bar
    QScrollArea& area = WrapInScrollArea(window);
    const QSize bars(area.verticalScrollBar()->sizeHint().width(),
                     area.horizontalScrollBar()->sizeHint().height());
    size = AreaSize(surface, room - chrome, bars) + chrome;
    window.setMinimumSize(0, 0);
    window.setMaximumSize(surface + bars + chrome);  // larger shows nothing more
    window.resize(size);
  }

  // The frame's top-left corner is the window's position.
  const QSize outer = size.grownBy(frame);
  const QPoint place = window.pos();
  window.move(Clamp(place.x(), available.left(), available.left() + available.width() - outer.width()),
              Clamp(place.y(), available.top(), available.top() + available.height() - outer.height()));
}

}  // namespace pokopen
