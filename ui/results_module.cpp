#include "ui/results_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <cerrno>
#include <memory>
#include <string>

#include "core/errors.h"
#include "core/screen.h"
#include "ui/messenger.h"
#include "ui/qt_text.h"
#include "ui/window_context.h"

namespace pokopen {

namespace {

WindowOpener (*linkedMaker)() = nullptr;

constexpr const char* kCannotOpen = "成績の画面を開けません。\n";

// Beside the program (the build's folder), then where the installation puts
// it, relative to the program's folder (RESULTS_MODULE_DIR).
QString FindModule() {
  const QString programFolder = QCoreApplication::applicationDirPath();
  const QString beside = programFolder + QLatin1Char('/') + QLatin1String(kResultsModuleFile);
  if (QFileInfo::exists(beside)) return beside;
  return QFileInfo(programFolder + QStringLiteral("/" RESULTS_MODULE_DIR "/") +
                   QLatin1String(kResultsModuleFile))
      .absoluteFilePath();
}

// The module's opener, or an empty one after saying why there is none.
WindowOpener LoadModule(Messenger& messenger) {
  const QString path = FindModule();
  if (!QFileInfo::exists(path)) {
    messenger.ShowMessage(kCannotOpen + std::string(FileError(ToUtf8(path), FileAction::Open, ENOENT).what()),
                          kMessageTitle);
    return {};
  }
  // Every symbol resolved now, so that a module that does not fit the
  // program fails here, with a message, and not later in the window.
  QLibrary module(path);
  module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  using Entry = void (*)(WindowOpener&);
  auto entry = module.load() ? reinterpret_cast<Entry>(module.resolve(kResultsOpenerSymbol)) : nullptr;
  if (entry == nullptr) {
    messenger.ShowMessage(kCannotOpen + std::string("ファイル ") + ToUtf8(path) + " を読み込めません。\n" +
                              ToUtf8(module.errorString()),
                          kMessageTitle);
    return {};
  }
  WindowOpener opener;
  entry(opener);
  return opener;
}

}  // namespace

WindowOpener ResultsWindowOpener(const RecordWindowSlot&) {
  // Shared by every copy of the opener, so that the window keeps one slot.
  auto loaded = std::make_shared<WindowOpener>();
  return [loaded](const WindowContext& context, QWidget& parent) {
    if (!*loaded) *loaded = linkedMaker != nullptr ? linkedMaker() : LoadModule(context.messenger);
    if (*loaded) (*loaded)(context, parent);
  };
}

void LinkResultsWindow(WindowOpener (*maker)()) { linkedMaker = maker; }

}  // namespace pokopen
