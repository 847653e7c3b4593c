#include "core/text/utf8_field_encoder.h"

#include <algorithm>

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
  if (!IsValidUtf8(bytes)) {
    Fault(kept);
  } else if (kept && refusal_.empty() && !characters_.Append(bytes, *out_)) {
    refusal_ = cp932::UnstorableMessage(bytes);
  }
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
    const auto high = std::find_if(run.begin(), run.end(), IsHighByte);
    const auto plain = static_cast<std::size_t>(high - run.begin());
    if (kept && refusal_.empty()) out_->append(run.substr(0, plain));
    run.remove_prefix(plain);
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
