#include "ui/qt_screen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

// A button's caption is shown as it stands: "&" is no mnemonic marker here.
QString AsButtonText(const QString& text) { return QString(text).replace('&', "&&"); }
// Undoes AsButtonText, so Caption returns what SetCaption was given: "A&B" is stored as "A&&B" and
// read back as "A&B".
QString FromButtonText(const QString& text) { return QString(text).replace("&&", "&"); }

// The largest picture in the file (an icon file holds several sizes); a
// null image when there is none or it cannot be read.
QImage LargestPicture(const QString& file) {
  QImageReader reader(file);
  QImage largest;
  do {
    const QImage image = reader.read();
    if (image.isNull()) break;
    // A null image measures 0 by 0, so the first readable picture is taken; of sizes 16, 48 and 32
    // square, the 48 stays. With equal areas the earlier one is kept.
    if (image.width() * image.height() > largest.width() * largest.height()) largest = image;
  } while (reader.jumpToNextImage());
  return largest;
}

}  // namespace

QtScreen::QtScreen(QWidget& root, Messenger& messenger, DataNotices& notices)
    : root_(root), messenger_(messenger), notices_(notices) {}

// The search goes through all levels below the root, so controls inside group boxes are found too;
// the root itself is not.
QWidget* QtScreen::Find(std::string_view control) const {
  return root_.findChild<QWidget*>(ToQString(control));
}

QWidget& QtScreen::Resolve(std::string_view control) const {
  QWidget* widget = Find(control);
  if (widget == nullptr) {
    // Copied because a string_view need not end in a null character, which %s relies on.
    const std::string name(control);
    qFatal("no control named %s", name.c_str());
  }
  return *widget;
}

namespace {

// A screen reader hears a label's or a button's text as its name: a field
// filled out with blanks to its width (a choice of 50 characters) is named
// without them, while the text on show keeps the field as it is. A name
// given so goes again when the text has no such blanks.
void NameWithoutFillingBlanks(QWidget& widget, const QString& caption) {
  static const char* const kNamedHere = "pokopenNamedWithoutBlanks";
  const QString name = WithoutFillingBlanks(caption);
  if (name.size() < caption.size()) {
    widget.setAccessibleName(name);
    widget.setProperty(kNamedHere, true);
  } else if (widget.property(kNamedHere).toBool()) {
    widget.setAccessibleName(QString());
    widget.setProperty(kNamedHere, false);
  }
}

}  // namespace

void QtScreen::SetCaption(std::string_view control, std::string_view text) {
  QWidget& widget = Resolve(control);
  const QString caption = ToQString(text);
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    label->setText(caption);
    NameWithoutFillingBlanks(widget, caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    button->setText(AsButtonText(caption));
    NameWithoutFillingBlanks(widget, caption);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
    edit->setText(caption);
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    combo->setEditText(caption);
  } else if (auto* frame = qobject_cast<QGroupBox*>(&widget)) {
    frame->setTitle(caption);
  } else {
    qFatal("%s has no caption", widget.objectName().toUtf8().constData());
  }
}

std::string QtScreen::Caption(std::string_view control) const {
  QWidget& widget = Resolve(control);
  if (auto* label = qobject_cast<QLabel*>(&widget)) return ToUtf8(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return ToUtf8(FromButtonText(button->text()));
  if (auto* edit = qobject_cast<QLineEdit*>(&widget)) return ToUtf8(edit->text());
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) return ToUtf8(combo->currentText());
  if (auto* frame = qobject_cast<QGroupBox*>(&widget)) return ToUtf8(frame->title());
  qFatal("%s has no caption", widget.objectName().toUtf8().constData());
}

void QtScreen::AppendListEntry(std::string_view control, std::string_view text) {
  AppendToList(control, {ToQString(text)});
}

// Converts the entries first and hands them over as one batch, so the combo box's text is saved
// and restored once, not per entry.
void QtScreen::AppendListEntries(std::string_view control, std::span<const std::string> entries) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& entry : entries) texts.append(ToQString(entry));
  AppendToList(control, texts);
}

void QtScreen::AppendToList(std::string_view control, const QStringList& entries) {
  auto* combo = qobject_cast<QComboBox*>(&Resolve(control));
  if (combo == nullptr) qFatal("%s is no combo box", std::string(control).c_str());
  // Adding the first entry would make it the current one; the text stays.
  const QString current = combo->currentText();
  {
    const QSignalBlocker quiet(combo);
    combo->addItems(entries);  // one insertion into the list's model, however many entries
  }
  if (combo->isEditable()) combo->setEditText(current);
}

void QtScreen::ClearList(std::string_view control) {
  auto* combo = qobject_cast<QComboBox*>(&Resolve(control));
  if (combo == nullptr) qFatal("%s is no combo box", std::string(control).c_str());
  // Clearing an editable combo box also empties its edit line, so the text is read before and put
  // back after.
  const QString current = combo->currentText();
  {
    const QSignalBlocker quiet(combo);
    combo->clear();
  }
  if (combo->isEditable()) combo->setEditText(current);
}

void QtScreen::SetTextColour(std::string_view control, Rgb colour) {
  QWidget& widget = Resolve(control);
  QPalette palette = widget.palette();
  for (auto role : {QPalette::WindowText, QPalette::ButtonText}) palette.setColor(role, ToQColor(colour));
  // An option button draws the dot of its indicator in the text colour of
  // entries: left as it is, so a selected choice still shows its dot.
  if (qobject_cast<QAbstractButton*>(&widget) == nullptr) palette.setColor(QPalette::Text, ToQColor(colour));
  widget.setPalette(palette);
}

void QtScreen::SetMark(std::string_view control, std::string_view mark) {
  QWidget& widget = Resolve(control);
  QFont font = widget.font();
  font.setBold(!mark.empty());
  widget.setFont(font);
  widget.setAccessibleDescription(ToQString(mark));
  widget.update();  // an option draws a mark it carries
}

void QtScreen::SetSelected(std::string_view control, bool selected) {
  auto* button = qobject_cast<QAbstractButton*>(&Resolve(control));
  if (button == nullptr || !button->isCheckable())
    qFatal("%s is no option button", std::string(control).c_str());
  if (selected) {
    button->setChecked(true);
    return;
  }
  // An exclusive option cannot be switched off by itself.
  const bool exclusive = button->autoExclusive();
  // Qt ignores setChecked(false) on the checked button of an exclusive group, so the button leaves
  // the group for a moment. The old setting is put back afterwards, or a later choice among its
  // siblings would no longer switch this one off.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(exclusive);
}

void QtScreen::ShowPicture(std::string_view control, std::string_view file) {
  auto* picture = qobject_cast<QLabel*>(&Resolve(control));
  if (picture == nullptr) qFatal("%s is no picture box", std::string(control).c_str());
  const QImage image = file.empty() ? QImage() : LargestPicture(ToQString(file));
  // No file name and a file without a readable picture end alike: the box is emptied, so no
  // earlier picture stays behind.
  if (image.isNull()) {
    picture->clear();
    return;
  }
  // Scaled for the screen's pixels, so a scaled-up screen shows it sharp.
  const qreal ratio = picture->devicePixelRatioF();
  QPixmap pixmap = QPixmap::fromImage(
      image.scaled(picture->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  // Tells Qt the pixmap is already in device pixels. For a 200 by 100 box at ratio 1.5, a square
  // picture is scaled to fit 300 by 150, giving 150 by 150, and is then drawn as 100 by 100 in the
  // box's units. Without this it would come out 1.5 times too large.
  pixmap.setDevicePixelRatio(ratio);
  picture->setPixmap(pixmap);
}

void QtScreen::ShowMessage(std::string_view text, std::string_view title) {
  messenger_.ShowMessage(text, title);
}

bool QtScreen::Ask(std::string_view question, std::string_view title, Answer byDefault) {
  return messenger_.Ask(question, title, byDefault);
}

void QtScreen::Beep() { messenger_.Beep(); }

void QtScreen::DataChanged(const DataChange& change) { notices_.Tell(change); }

}  // namespace pokopen
