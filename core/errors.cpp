/*
 * Builds the text of file errors from a path, an action and an error number. ReasonFor takes its
 * wording from a fixed table and falls back on the system's name for the number. Message joins
 * action and reason into the text that the FileError constructor hands to its base class.
 */
#include "core/errors.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace pokopen {
namespace {

// The text of the system's reasons that a file operation can meet; the rest
// read as a plain "system error" with the error's name and number.
// clang-format off
const char* KnownReason(int errorNumber) {
  // The program's own reasons share this switch with the errno values, so their numbers must
  // differ from every errno listed: two equal case labels do not compile. The texts carry no
  // closing full stop, because Message adds it.
  switch (errorNumber) {
    case kWriteCutShort: return "途中までしか書き込めませんでした";
    case kNotAFile:      return "通常のファイルではありません (名前付きパイプやデバイスなど)";
    case kSymbolicLink:  return "シンボリックリンクです。リンクの先へは書き込みません";
    case kDanglingLink:  return "行き先のないシンボリックリンクです。リンクの先にファイルは作りません";
    case kOtherNames:    return "ほかの名前 (ハードリンク) もあるファイルです。ほかの名前のファイルまで変わるため、使いません";
    case ENOENT:         return "ファイルまたはフォルダーがありません";
    // Both mean a refused access to the user, so they share one text.
    case EACCES:
    case EPERM:          return "アクセスが許可されていません";
    case ENOSPC:         return "ディスクの空きがありません";
    case EDQUOT:         return "ディスクの使用量の上限を超えました";
    case EROFS:          return "読み取り専用です";
    case EIO:            return "ディスクの読み書きに失敗しました";
    case EISDIR:         return "フォルダーです";
    case ENOTDIR:        return "途中の名前がフォルダーではありません";
    case ELOOP:          return "シンボリックリンクが多すぎるか、輪になっています";
    case ENAMETOOLONG:   return "名前が長すぎます";
    case EEXIST:         return "同じ名前のものがすでにあります";
    case EBUSY:          return "ほかで使われているため、使えません";
    case ETXTBSY:        return "実行中のプログラムのファイルのため、使えません";
    case EMFILE:         return "このプログラムが開いているファイルが多すぎます";
    case ENFILE:         return "システム全体で開いているファイルが多すぎます";
    case EINVAL:         return "このファイルにはこの操作ができません";
    case EXDEV:          return "別のディスクやファイルシステムをまたいではできません";
    case EFBIG:          return "ファイルが大きすぎます";
    case ENXIO:          return "装置がないか、相手のいないパイプです";
    case ENODEV:         return "この種類の装置には使えません";
    // On Linux EWOULDBLOCK is the same number as EAGAIN, so it is covered here and cannot have a
    // case of its own. The same holds for ENOTSUP and EOPNOTSUPP below.
    case EAGAIN:         return "いまは使えません。少し待ってからもう一度して下さい";
    case EOPNOTSUPP:     return "このファイルシステムではこの操作ができません";
    case ESTALE:         return "ネットワーク上のファイルが、ほかで消されたか置き換えられました";
    case EINTR:          return "操作が途中で中断されました";
    case EBADF:          return "ファイルが開かれていないか、この使い方では開かれていません";
    case ENOMEM:         return "メモリーが足りません";
    case ENOTEMPTY:      return "フォルダーが空ではありません";
    case EMLINK:         return "リンクの数が上限に達しています";
    case ESPIPE:         return "この種類のファイルには位置を決めて読み書きできません";
    case EPIPE:          return "読み手のいないパイプです";
    case ENOLCK:         return "ロックが使えません";
    case EDEADLK:        return "ロックの待ち合わせが行き詰まりました";
    case ENOSYS:         return "このシステムではこの操作ができません";
    case ENOTTY:         return "この種類のファイルにはこの操作ができません";
    case EOVERFLOW:      return "大きさが扱える範囲を超えています";
    case ETIMEDOUT:      return "時間内に応答がありませんでした";
    case ENOMEDIUM:      return "媒体が入っていません";
    case EUCLEAN:
    case EBADMSG:        return "ファイルシステムが壊れているおそれがあります";
    // Connection failures, which a file on a network file system can meet, are told as one reason.
    case ENOTCONN:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:   return "ネットワークの接続がありません";
    case ECANCELED:      return "操作が取り消されました";
    // Null sends ReasonFor to its general wording.
    default:             return nullptr;
  }
}
// clang-format on

}  // namespace

std::string ReasonFor(int errorNumber) {
  if (const char* known = KnownReason(errorNumber)) return known;
  const std::string number = std::to_string(errorNumber);
  // A glibc function that gives null for a number it does not know. EDOM, which the table lacks,
  // reads "(EDOM、番号 33)"; an unknown 9999 reads "(番号 9999)".
  const char* name = ::strerrorname_np(errorNumber);
  return "システムのエラーです (" + (name != nullptr ? std::string(name) + "、" : std::string()) + "番号 " +
         number + ")";
}

namespace {

// What follows "ファイル <path>" in the first sentence: writing takes に, the others を.
const char* ActionText(FileAction action) {
  // With no default, a compiler that checks switches over enums can warn when an action is added
  // without its text. The return after it serves a value outside the enum.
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

// Opening a missing a.csv gives "ファイル a.csv を開けません。" and, on the next line, "ファイルまたはフォルダーがありません。".
// The outcome, if there is one, becomes a third line exactly as given, so it must bring its own
// punctuation.
std::string Message(const std::string& path, FileAction action, int errorNumber, const std::string& outcome) {
  std::string message = "ファイル " + path + ActionText(action) + "。\n" + ReasonFor(errorNumber) + "。";
  if (!outcome.empty()) message += "\n" + outcome;
  return message;
}

}  // namespace

// The path and number are also kept apart from the text, so the cause need not be read out of the
// message.
FileError::FileError(const std::string& path, FileAction action, int errorNumber, const std::string& outcome)
    : UserError(Message(path, action, errorNumber, outcome)), path_(path), errorNumber_(errorNumber) {}

}  // namespace pokopen
