#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

#include "core/data_change.h"

namespace pokopen {

// Hands every change of data an operation tells of (Screen::DataChanged) on
// to each open window that shows data. A window subscribes when it is built,
// with what it does to read its data again; it is dropped when it goes.
class DataNotices {
 public:
  using Reread = std::function<void(const DataChange&)>;

  void Subscribe(QObject& window, Reread reread) { listeners_.emplace_back(&window, std::move(reread)); }

  // Tells every window still open, in the order they subscribed.
  void Tell(const DataChange& change) {
    std::erase_if(listeners_, [](const auto& listener) { return listener.first.isNull(); });
    // A window that reads again may open or close others: tell those subscribed now.
    const auto listeners = listeners_;
    for (const auto& [window, reread] : listeners) {
      if (!window.isNull()) reread(change);
    }
  }

 private:
  std::vector<std::pair<QPointer<QObject>, Reread>> listeners_;
};

}  // namespace pokopen
