#pragma once

#include <QWidget>
#include <Qt>
#include <optional>
#include <span>

#include "core/quiz/design_colours.h"
#include "core/screen.h"
#include "ui/fonts.h"

// A window is a table of controls plus handlers. One builder turns any table
// into widgets; positions and sizes are in twips (15 twips to a pixel).
namespace pokopen {

int TwipsToPixels(int twips);

enum class ControlKind {
  Label,          // QLabel
  PathLabel,      // QLabel that leaves out the middle of a path too long for it
  TextBox,        // QLineEdit
  ComboBox,       // editable QComboBox that acts on picks from its list only
  Button,         // QPushButton
  Option,         // QRadioButton that reacts to a click anywhere on it
  Frame,          // QGroupBox; its children name it as parent
  Line,           // a 1-pixel white QFrame
  Picture,        // QLabel showing a picture
  FileList,       // QListWidget
  DirectoryList,  // QListWidget
  DriveList,      // non-editable QComboBox
  PickList,       // non-editable QComboBox: one of the entries is picked
  EntryList,      // QListWidget of entries to read, one or more lines each
  Table,          // read-only QTableView of whole rows, several of which can be selected
};

struct FontDesign {
  const char* family = nullptr;  // nullptr: the window's font
  double pointSize = 0;          // 0: the window's size
};

struct ControlDesign {
  ControlKind kind;
  const char* name;
  const char* caption = "";
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  const char* parent = nullptr;  // a Frame's name; nullptr: the window itself
  FontDesign font = {};
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  std::optional<Rgb> foreground = std::nullopt;  // default: the window's
  std::optional<Rgb> background = std::nullopt;  // default: the window's
  bool systemColours = false;                    // keep the platform's button colours
  const char* accessibleName = nullptr;          // only for controls without a caption
};

struct FormDesign {
  const char* name;
  const char* caption;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  Rgb background;
  Rgb foreground = colour::kWhite;
  FontDesign font = {kPGothic, 14.25};
};

QColor ToQColor(Rgb colour);

// Sets the window's objectName, caption, geometry, colours and font, then
// creates every control of the table as a child, in table order.
void BuildForm(QWidget& form, const FormDesign& design, std::span<const ControlDesign> controls);

// The two halves of BuildForm, for windows whose controls stand on a surface
// of their own (a main window's central widget):
// objectName, caption and position of the window...
void PlaceWindow(QWidget& window, const FormDesign& design);
// ...and the surface's fixed size, colours and font, with every control of
// the table on it and a mark around the control that has the focus. A
// window too large for its screen is built smaller, places, sizes and fonts
// alike, at the scale FittingScale gives (1: as designed).
void BuildSurface(QWidget& surface, const FormDesign& design, std::span<const ControlDesign> controls);

// The child of that objectName and type; aborts when there is none.
template <typename T>
T& Child(const QWidget& form, const char* name) {
  T* child = form.findChild<T*>(QString::fromUtf8(name));
  Q_ASSERT_X(child != nullptr, "Child", name);
  if (child == nullptr) qFatal("no control named %s", name);
  return *child;
}

}  // namespace pokopen
