#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/data_change.h"

// What the core may show on the screen. Controls are named by their objectName
// in the main window (see core/main_controls.h); no Qt type appears here. The
// screen is output only: what the user typed or picked comes to an operation
// as its arguments, and what the core must remember lives in the state record.
namespace pokopen {

// The title of every message box, and of every question box (はい or いいえ).
inline constexpr std::string_view kMessageTitle = "メッセージ";
inline constexpr std::string_view kQuestionTitle = "確認";

// The answer Enter gives in a question box: はい, or いいえ for a question
// whose はい removes data, so that Enter keeps it.
enum class Answer { kYes, kNo };

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // The caption of a label, option or button, the text of a text box or combo box.
  virtual void SetCaption(std::string_view control, std::string_view text) = 0;

  // Appends an entry at the end of a combo box's list; its text stays as it is.
  virtual void AppendListEntry(std::string_view control, std::string_view text) = 0;
  // Appends entries at the end of a combo box's list in one go, as that many
  // single appends would, but laid out once: for filling a whole list.
  virtual void AppendListEntries(std::string_view control, std::span<const std::string> entries) = 0;
  // Empties a combo box's list; the text it shows stays.
  virtual void ClearList(std::string_view control) = 0;

  virtual void SetTextColour(std::string_view control, Rgb colour) = 0;

  // Makes a control stand out beyond its colour (its text in bold) and tells
  // a screen reader why, by the mark's text; an empty mark takes it away.
  virtual void SetMark(std::string_view control, std::string_view mark) = 0;

  // Selects or unselects an option button. Unselecting raises no click.
  virtual void SetSelected(std::string_view control, bool selected) = 0;

  // Shows the picture in an icon file; an empty path, or a file that cannot
  // be loaded, shows none.
  virtual void ShowPicture(std::string_view control, std::string_view file) = 0;

  // A modal message box with one OK button, no icon, and a title; returns when closed.
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  // A modal question box with はい and いいえ, no icon, and a title; true for
  // はい. Enter presses the default answer's button; closing the box any
  // other way answers いいえ.
  virtual bool Ask(std::string_view question, std::string_view title, Answer byDefault) = 0;

  virtual void Beep() = 0;

  // Tells every open window that shows data what an operation changed, so
  // that each reads again what it shows; an operation says it once its data
  // are written and what it shows itself is on show.
  virtual void DataChanged(const DataChange& change) = 0;
};

}  // namespace pokopen
