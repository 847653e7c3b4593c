#include "ui/form_builder.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <cmath>
#include <map>
#include <string>

#include "ui/focus_mark.h"
#include "ui/form_controls.h"
#include "ui/screen_fit.h"

namespace pokopen {

namespace {

// Each widget gets the installed family its design font is substituted by:
// Qt matches the real font at once, without first failing on the Windows
// name and searching for its fallbacks at every size and script. The size
// is the design's at the scale the window is built at.
QFont FontOf(const FontDesign& font, const QFont& base, double scale) {
  QFont result = base;
  if (font.family != nullptr) result.setFamily(InstalledFamily(font.family));
  if (font.pointSize > 0) result.setPointSizeF(font.pointSize * scale);
  return result;
}

// Text straight on the window: labels, options, frames and the window's
// surface. A control fills its own background only when the table gives it
// one; otherwise the window shows through (a frame's caption stays visible
// behind the options it holds).
void PaintText(QWidget& widget, Rgb foreground, std::optional<Rgb> background) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, ToQColor(foreground));
  if (background) palette.setColor(QPalette::Window, ToQColor(*background));
  widget.setPalette(palette);
  widget.setBackgroundRole(QPalette::Window);
  widget.setAutoFillBackground(background.has_value());
}

// Controls drawn in button or entry colours: buttons, text boxes, lists.
// They start from the platform's colours, so none of the window's leak in.
void PaintAsControl(QWidget& widget, std::optional<Rgb> foreground, std::optional<Rgb> background) {
  QPalette palette = QApplication::palette(&widget);
  palette.setResolveMask(~QPalette::ResolveMask{0});  // every role its own, none inherited
  if (background) {
    for (auto role : {QPalette::Button, QPalette::Base}) palette.setColor(role, ToQColor(*background));
  }
  if (foreground) {
    for (auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
      palette.setColor(role, ToQColor(*foreground));
  }
  widget.setPalette(palette);
}

QWidget* CreateControl(const ControlDesign& control, QWidget& parent) {
  const QString caption = QString::fromUtf8(control.caption);
  switch (control.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(caption, &parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(control.alignment);
      return label;
    }
    case ControlKind::TextBox: {
      auto* edit = new QLineEdit(caption, &parent);
      edit->setAlignment(control.alignment);
      return edit;
    }
    case ControlKind::PathLabel: {
      auto* label = new PathLabel(caption, &parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(control.alignment);
      return label;
    }
    case ControlKind::ComboBox: {
      auto* combo = new PickOnlyComboBox(&parent);
      combo->setEditText(caption);
      NameEntriesWithoutFillingBlanks(*combo);
      return combo;
    }
    case ControlKind::DriveList:
    case ControlKind::PickList: {
      auto* combo = new QComboBox(&parent);
      NameEntriesWithoutFillingBlanks(*combo);
      return combo;
    }
    case ControlKind::Button:
      return new QPushButton(caption, &parent);
    case ControlKind::Option:
      return new WholeAreaOption(caption, &parent);
    case ControlKind::Frame:
      return new QGroupBox(caption, &parent);
    case ControlKind::Line:
      return new QFrame(&parent);
    case ControlKind::Picture: {
      auto* picture = new QLabel(&parent);
      picture->setAlignment(Qt::AlignCenter);
      return picture;
    }
    case ControlKind::FileList:
    case ControlKind::DirectoryList:
      return new QListWidget(&parent);
    case ControlKind::EntryList: {
      auto* list = new QListWidget(&parent);
      list->setWordWrap(true);
      list->setSpacing(3);
      return list;
    }
    case ControlKind::Table: {
      auto* table = new QTableView(&parent);
      table->setEditTriggers(QAbstractItemView::NoEditTriggers);
      table->setSelectionBehavior(QAbstractItemView::SelectRows);
      table->setSelectionMode(QAbstractItemView::ExtendedSelection);
      table->setTabKeyNavigation(false);  // Tab leaves the table, as from every other control
      table->setWordWrap(false);
      table->verticalHeader()->hide();
      // Rows of one height need no measuring, so a long title opens at once.
      table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      table->horizontalHeader()->setStretchLastSection(true);
      return table;
    }
  }
  qFatal("unknown control kind of %s", control.name);
}

bool HasCaption(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::PathLabel || kind == ControlKind::Option ||
         kind == ControlKind::Frame || kind == ControlKind::Button;
}

void ApplyColours(QWidget& widget, const ControlDesign& control, const FormDesign& design) {
  const Rgb foreground = control.foreground.value_or(design.foreground);
  switch (control.kind) {
    case ControlKind::Label:
    case ControlKind::PathLabel:
    case ControlKind::Option:
    case ControlKind::Frame:
    case ControlKind::Picture:
      PaintText(widget, foreground, control.background);
      return;
    case ControlKind::Line:
      PaintText(widget, foreground, foreground);
      return;
    case ControlKind::Button:
      if (!control.systemColours) {
        PaintAsControl(widget, foreground, control.background.value_or(design.background));
        return;
      }
      break;
    default:
      break;
  }
  // System-coloured buttons and entry controls keep the platform's colours
  // unless the table says otherwise.
  PaintAsControl(widget, control.foreground, control.background);
}

int Scaled(int twips, double scale) { return static_cast<int>(std::lround(twips * scale / 15.0)); }

QRect GeometryOf(const ControlDesign& control, double scale) {
  const int height = Scaled(control.height, scale);
  return {Scaled(control.left, scale), Scaled(control.top, scale), Scaled(control.width, scale),
          control.kind == ControlKind::Line ? std::max(height, 1) : height};
}

}  // namespace

int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

void PlaceWindow(QWidget& window, const FormDesign& design) {
  window.setObjectName(QString::fromUtf8(design.name));
  window.setWindowTitle(QString::fromUtf8(design.caption));
  window.move(TwipsToPixels(design.left), TwipsToPixels(design.top));
}

void BuildSurface(QWidget& surface, const FormDesign& design, std::span<const ControlDesign> controls) {
  const QSize designed(TwipsToPixels(design.width), TwipsToPixels(design.height));
  const double scale = FittingScale(surface, designed);
  surface.setFixedSize(Scaled(design.width, scale), Scaled(design.height, scale));
  surface.setFont(FontOf(design.font, surface.font(), scale));
  PaintText(surface, design.foreground, design.background);

  std::map<std::string, QWidget*> frames;
  for (const ControlDesign& control : controls) {
    QWidget* parent = &surface;
    if (control.parent != nullptr) {
      auto found = frames.find(control.parent);
      if (found == frames.end()) qFatal("%s names an unknown frame %s", control.name, control.parent);
      parent = found->second;
    }
    QWidget* widget = CreateControl(control, *parent);
    widget->setObjectName(QString::fromUtf8(control.name));
    widget->setGeometry(GeometryOf(control, scale));
    // The surface's font is already scaled: only a size of the control's own is.
    // A control that already inherits that font gets none of its own: setting
    // it would match the font again and lay out the control's text once more.
    const QFont font = FontOf(control.font, surface.font(), scale);
    if (widget->font() != font) widget->setFont(font);
    ApplyColours(*widget, control, design);
    if (control.accessibleName != nullptr) {
      // Captioned controls are read by their live caption; a name would hide it.
      if (HasCaption(control.kind)) qFatal("%s is read by its caption, not a name", control.name);
      widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
    }
    if (control.kind == ControlKind::Frame) frames[control.name] = widget;
  }
  ShowFocusMark(surface);
}

void BuildForm(QWidget& form, const FormDesign& design, std::span<const ControlDesign> controls) {
  PlaceWindow(form, design);
  BuildSurface(form, design, controls);
}

}  // namespace pokopen
