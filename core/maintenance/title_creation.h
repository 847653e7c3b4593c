#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pokopen {

struct Context;

inline constexpr std::string_view kNoTitleMessage = "タイトル名が入力されていません";

inline constexpr std::string_view kTitleCutNote =
    "タイトル名が長いため、半角30文字、全角15文字までに縮めて登録しました";

// "タイトル名 [" + title + "] を登録しました"
std::string TitleRegisteredMessage(std::string_view title);

// Runs the steps that follow the writing of a title to the catalogue. The
// title is registered by then, so their failure must not read as a failed
// registration, or the user would register the title a second time. Gives
// what to add to the message that the title was registered: nothing when
// the steps went through, else that its term file is made at the next start
// and why it could not be now.
std::string RunAfterRegistration(const std::function<void()>& steps);

// Registers the typed title under the next number, creates its empty term
// file (which becomes the one in use) and adds the title, as the catalogue
// holds it, to the main window's title box, where it is shown when the box
// holds no text (titleBox: what it holds); a title cut to fit its field is
// named as cut, with a note that it was. Throws Refusal for an empty title and for one the
// catalogue cannot hold; nothing is written then. A FileError leaves the
// catalogue as it was.
void CreateTitle(Context& context, std::string_view typed, std::string_view titleBox);

}  // namespace pokopen
