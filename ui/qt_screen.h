#pragma once

#include <QStringList>
#include <QWidget>

#include "core/screen.h"
#include "ui/data_notices.h"
#include "ui/messenger.h"

namespace pokopen {

// The screen contract on Qt: names resolve to the children of one window by
// objectName. An unknown name is a programming error and aborts (tests catch it).
class QtScreen final : public Screen {
 public:
  QtScreen(QWidget& root, Messenger& messenger, DataNotices& notices);

  void SetCaption(std::string_view control, std::string_view text) override;
  // What a control holds now, typed or shown: a handler reads it to hand it
  // to an operation.
  std::string Caption(std::string_view control) const;
  void AppendListEntry(std::string_view control, std::string_view text) override;
  void AppendListEntries(std::string_view control, std::span<const std::string> entries) override;
  void ClearList(std::string_view control) override;
  void SetTextColour(std::string_view control, Rgb colour) override;
  void SetMark(std::string_view control, std::string_view mark) override;
  void SetSelected(std::string_view control, bool selected) override;
  void ShowPicture(std::string_view control, std::string_view file) override;
  void ShowMessage(std::string_view text, std::string_view title) override;
  bool Ask(std::string_view question, std::string_view title, Answer byDefault) override;
  void Beep() override;
  void DataChanged(const DataChange& change) override;

  // The widget of that name, or nullptr.
  QWidget* Find(std::string_view control) const;

 private:
  QWidget& Resolve(std::string_view control) const;
  void AppendToList(std::string_view control, const QStringList& entries);

  QWidget& root_;
  Messenger& messenger_;
  DataNotices& notices_;
};

}  // namespace pokopen
