#pragma once

#include <string>
#include <string_view>

namespace pokopen {

struct Context;

inline constexpr std::string_view kNoTitleMessage = "タイトル名が入力されていません";

inline constexpr std::string_view kTitleCutNote =
    "タイトル名が長いため、半角30文字、全角15文字までに縮めて登録しました";

// "タイトル名 [" + title + "] を登録しました"
std::string TitleRegisteredMessage(std::string_view title);

// Registers the typed title under the next number, creates its empty term
// file (which becomes the one in use) and adds the title, as the catalogue
// holds it, to the main window's title box; a title cut to fit its field is
// named as cut, with a note that it was. Throws Refusal for an empty title and for one the
// catalogue cannot hold; nothing is written then. A FileError leaves the
// catalogue as it was.
void CreateTitle(Context& context, std::string_view typed);

}  // namespace pokopen
