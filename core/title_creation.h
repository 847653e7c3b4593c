#pragma once

#include <string>
#include <string_view>

namespace pokopen {

struct Context;

inline constexpr std::string_view kNoTitleMessage = "タイトル名が入力されていません";

// "タイトル名 [" + title + "] を登録しました"
std::string TitleRegisteredMessage(std::string_view title);

// Registers the typed title under the next number, creates its empty term
// file (which becomes the one in use) and adds the title, as typed and
// uncut, to the main window's title box. Throws Refusal for an empty title and for one the
// catalogue cannot hold; nothing is written then. A FileError leaves the
// catalogue as it was.
void CreateTitle(Context& context, std::string_view typed);

}  // namespace pokopen
