#include "ui/messenger.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/qt_text.h"

namespace pokopen {

void QtMessenger::ShowMessage(std::string_view text, std::string_view title) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void QtMessenger::Beep() { QApplication::beep(); }

}  // namespace pokopen
