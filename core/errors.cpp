#include "core/errors.h"

#include <cerrno>
#include <cstring>

namespace pokopen {
namespace {

// The system's reason in Japanese for the failures users meet; the system's
// own text for the rest.
std::string ReasonFor(int errorNumber) {
  switch (errorNumber) {
    case kWriteCutShort:
      return "途中までしか書き込めませんでした";
    case kNotAFile:
      return "通常のファイルではありません (名前付きパイプやデバイスなど)";
    case ENOSPC:
      return "ディスクの空きがありません";
    case EACCES:
    case EPERM:
      return "アクセスが許可されていません";
    case EISDIR:
      return "フォルダーです";
    case EROFS:
      return "読み取り専用です";
    case ENOENT:
      return "ファイルまたはフォルダーがありません";
    case ENOTDIR:
      return "途中の名前がフォルダーではありません";
    case EIO:
      return "ディスクの読み書きに失敗しました";
    case EFBIG:
      return "ファイルが大きすぎます";
    case EDQUOT:
      return "ディスクの使用量の上限を超えました";
    case ENAMETOOLONG:
      return "名前が長すぎます";
    default:
      return std::strerror(errorNumber);
  }
}

// What follows "ファイル <path>" in the first sentence: writing takes に, the others を.
const char* ActionText(FileAction action) {
  switch (action) {
    case FileAction::Open:
      return " を開けません";
    case FileAction::Read:
      return " を読み込めません";
    case FileAction::Write:
      return " に書き込めません";
    case FileAction::WrittenUnconfirmed:
      return " に書き込みましたが、ディスクに保存されたか確かめられません";
  }
  return "";
}

std::string Message(const std::string& path, FileAction action, int errorNumber, const std::string& outcome) {
  std::string message = "ファイル " + path + ActionText(action) + "。\n" + ReasonFor(errorNumber) + "。";
  if (!outcome.empty()) message += "\n" + outcome;
  return message;
}

}  // namespace

FileError::FileError(const std::string& path, FileAction action, int errorNumber, const std::string& outcome)
    : UserError(Message(path, action, errorNumber, outcome)), path_(path), errorNumber_(errorNumber) {}

}  // namespace pokopen
