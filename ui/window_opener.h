#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace pokopen {

class RecordMaintenanceWindow;
struct WindowContext;
template <typename Window>
class WindowSlot;

// Opens a window of the menu; each has one slot, so choosing its item again
// only brings it to the front.
using WindowOpener = std::function<void(const WindowContext&, QWidget& parent)>;

// The record maintenance window's slot is the main window's, because other
// windows open it on a record too.
using RecordWindowSlot = std::shared_ptr<WindowSlot<RecordMaintenanceWindow>>;

}  // namespace pokopen
