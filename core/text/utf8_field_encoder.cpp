#include "core/text/utf8_field_encoder.h"

#include <algorithm>
#include <cstdint>

#include "core/text/utf8.h"

namespace pokopen {

void Utf8FieldEncoder::Begin(std::string& out) {
  out_ = &out;
  pendingWanted_ = 0;
  refusal_.clear();
}

void Utf8FieldEncoder::ReadPast(std::string_view run) {
  // A sequence the limit cut is not kept, but its bytes are still checked.
  pendingKept_ = false;
  Feed(run, false);
}

void Utf8FieldEncoder::Finish(bool cut) {
  if (pendingWanted_ == 0) return;
  // The field ends inside a sequence: a cut drops that character, and
  // without one the text is damaged.
  pendingWanted_ = 0;
  if (cut) pendingKept_ = false;
  Fault(pendingKept_);
}

void Utf8FieldEncoder::Fault(bool kept) {
  damaged_ = true;
  if (kept && refusal_.empty()) refusal_ = cp932::kDamagedMessage;
}

void Utf8FieldEncoder::Sequence(std::string_view bytes, bool kept) {
  if (DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == kNotUtf8) {
    Fault(kept);
  } else if (kept && refusal_.empty() && !characters_.Append(bytes, *out_)) {
    refusal_ = cp932::UnstorableMessage(bytes);
  }
}

std::size_t Utf8FieldEncoder::EncodeWhole(std::string_view run) {
  using Encoder = cp932::CharacterEncoder;
  // No character encoded here takes more bytes in CP932 than in UTF-8 (one
  // for one below 0x80, at most two for two or three), so the run's size is
  // room enough, and the plain runs are copied straight into it.
  std::string& out = *out_;
  const std::size_t start = out.size();
  out.resize(start + run.size());
  char* to = out.data() + start;
  const char* from = run.data();
  const char* const end = from + run.size();
  const std::uint16_t* const known = characters_.Known();
  while (from != end) {
    if (!IsHighByte(*from)) {
      const char* const high = CopyPlainRun(from, end, to);
      to += high - from;
      from = high;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(*from);
    if (length > static_cast<std::size_t>(end - from)) break;
    const char32_t point = DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(from), length);
    if (point >= 0x10000) break;  // kNotUtf8 included
    const std::uint16_t cp932 = characters_.Bytes(known, point, std::string_view(from, length));
    if (cp932 < Encoder::kSingleByte) break;  // refused, or an answer Append gives
    if (cp932 < Encoder::kSingleByte + 0x100) {
      *to++ = static_cast<char>(cp932 - Encoder::kSingleByte);
    } else {
      *to++ = static_cast<char>(cp932 >> 8);
      *to++ = static_cast<char>(cp932 & 0xFF);
    }
    from += length;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return static_cast<std::size_t>(from - run.data());
}

void Utf8FieldEncoder::Feed(std::string_view run, bool kept) {
  while (!run.empty()) {
    if (pendingWanted_ != 0) {
      // A byte that does not go on the pending sequence ends it damaged and
      // is looked at again on its own.
      if (!IsUtf8Continuation(run.front())) {
        pendingWanted_ = 0;
        Fault(pendingKept_);
        continue;
      }
      pending_[pendingHave_++] = run.front();
      run.remove_prefix(1);
      if (pendingHave_ == pendingWanted_) {
        pendingWanted_ = 0;
        Sequence(std::string_view(pending_.data(), pendingHave_), pendingKept_);
      }
      continue;
    }
    if (kept && refusal_.empty()) {
      // The common case in one pass; it stops before the first sequence it
      // cannot finish, which is taken on below.
      run.remove_prefix(EncodeWhole(run));
    } else {
      run.remove_prefix(
          static_cast<std::size_t>(std::find_if(run.begin(), run.end(), IsHighByte) - run.begin()));
    }
    if (run.empty()) return;
    const std::size_t length = Utf8SequenceLength(run.front());
    if (length > run.size()) {
      std::copy(run.begin(), run.end(), pending_.begin());
      pendingHave_ = run.size();
      pendingWanted_ = length;
      pendingKept_ = kept;
      return;
    }
    Sequence(run.substr(0, length), kept);
    run.remove_prefix(length);
  }
}

}  // namespace pokopen
