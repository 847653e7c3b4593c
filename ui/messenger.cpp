#include "ui/messenger.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include "ui/qt_text.h"

namespace pokopen {

namespace {

// The width the box's caption takes in a title bar drawn by the box's style,
// with the title bar's buttons.
int CaptionRoom(const QWidget& box) {
  QStyleOptionTitleBar bar;
  bar.initFrom(&box);
  bar.text = box.windowTitle();
  bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  constexpr int kWideBar = 2000;
  bar.rect = QRect(0, 0, kWideBar, box.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &box));
  const QRect label = box.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &box);
  const int buttons = bar.rect.width() - label.width();
  return box.fontMetrics().horizontalAdvance(box.windowTitle()) + buttons;
}

// A box as wide as its caption needs beside a title bar's buttons: the box
// sizes itself to its text, and a window manager cuts a caption that does
// not fit to "…".
void MakeRoomForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(CaptionRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void QtMessenger::ShowMessage(std::string_view text, std::string_view title) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  MakeRoomForCaption(box);
  box.exec();
}

bool QtMessenger::Ask(std::string_view question, std::string_view title, Answer byDefault) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(question), QMessageBox::NoButton,
                  QApplication::activeWindow());
  QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
  box.setDefaultButton(byDefault == Answer::kYes ? yes : no);
  box.setEscapeButton(no);
  MakeRoomForCaption(box);
  box.exec();
  return box.clickedButton() == yes;
}

void QtMessenger::Beep() { QApplication::beep(); }

}  // namespace pokopen
