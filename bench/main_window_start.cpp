// The program's start-up exactly as the program runs it, ending after the
// main window's first paint. Given "--texts FILE", it then writes to FILE
// what the window shows at start, for the design floor to show the same:
// "surface<TAB>W<TAB>H", the size below the menu bar, then a line "menu<TAB>CAPTION" per menu and
// "item<TAB>CAPTION" per item of the menu before it, then
// "text<TAB>X<TAB>Y<TAB>W<TAB>H<TAB>FAMILY<TAB>POINTS<TAB>TEXT" per visible text of the surface (labels,
// buttons, frame captions, the title box's text), its rectangle relative to the surface.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>
#include <cstring>

#include "bench/first_show.h"
#include "ui/main_window.h"
#include "ui/program.h"

namespace {

// Tabs and line breaks never occur in the window's texts; a text holding
// one would break the file, so it is refused.
bool WriteTexts(const pokopen::MainWindow& window, const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  bool written = true;
  const auto line = [&](const QString& text) {
    written = written && std::fprintf(file, "%s\n", text.toUtf8().constData()) >= 0;
  };
  const QWidget* surface = window.centralWidget();
  line(QStringLiteral("surface\t%1\t%2").arg(surface->width()).arg(surface->height()));
  for (const QAction* menu : window.menuBar()->actions()) {
    line(QStringLiteral("menu\t") + menu->text());
    for (const QAction* item : menu->menu()->actions()) line(QStringLiteral("item\t") + item->text());
  }
  for (const QWidget* widget : surface->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(surface)) continue;
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) text = frame->title();
    if (const auto* box = qobject_cast<const QComboBox*>(widget)) text = box->currentText();
    if (text.isEmpty()) continue;
    if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'))) written = false;
    const QRect place(widget->mapTo(surface, QPoint(0, 0)), widget->size());
    line(QStringLiteral("text\t%1\t%2\t%3\t%4\t%5\t%6\t%7")
             .arg(place.x())
             .arg(place.y())
             .arg(place.width())
             .arg(place.height())
             .arg(widget->font().family())
             .arg(widget->font().pointSizeF())
             .arg(text));
  }
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* textsPath = argc == 3 && std::strcmp(argv[1], "--texts") == 0 ? argv[2] : nullptr;
  return pokopen::RunProgram(argc, argv, [&](QApplication& application, pokopen::MainWindow& mainWindow) {
    const int exitCode = pokopen::bench::RunUntilFirstPaint(application, mainWindow);
    if (textsPath != nullptr && !WriteTexts(mainWindow, textsPath)) {
      std::fprintf(stderr, "cannot write %s\n", textsPath);
      return 1;
    }
    return exitCode;
  });
}
