#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/cp932.h"
#include "core/text/csv_reader.h"

namespace pokopen {

// Encodes the UTF-8 fields of a list into CP932 as the reader hands their
// bytes on, and checks on the way that every byte it is handed is part of a
// strictly valid UTF-8 sequence. A character that the end of a run cuts is
// completed from the next run. Bytes the reader keeps are encoded; bytes it
// reads past are only checked, and a character that the field's limit cuts
// is dropped, as a cut text loses its last, partial character.
class Utf8FieldEncoder final : public FieldSink {
 public:
  explicit Utf8FieldEncoder(cp932::CharacterEncoder& characters) : characters_(characters) {}

  // Starts a field. Its CP932 bytes are kept in a room of the encoder's
  // own, used again from field to field, so no field costs an allocation.
  void Begin() {
    size_ = 0;
    pendingWanted_ = 0;
    refusal_.clear();
  }
  void Keep(std::string_view run) override;
  void ReadPast(std::string_view run) override;
  // Ends the field; cut tells whether the reader cut it at its limit.
  void Finish(bool cut) {
    if (pendingWanted_ != 0) FinishInside(cut);
  }

  // The CP932 bytes of the field so far; the view holds until the next Begin.
  std::string_view Field() const { return {bytes_.data(), size_}; }

  // True once any byte handed on, in this field or an earlier one, was not
  // part of a valid sequence.
  bool Damaged() const { return damaged_; }
  // Why the field cannot be encoded, or empty: its first character CP932
  // cannot hold, or damaged bytes among those kept.
  const std::string& Refusal() const { return refusal_; }

 private:
  // Ends a field that ends inside a sequence.
  void FinishInside(bool cut);
  void Feed(std::string_view run, bool kept);
  // A whole sequence as its lead byte announces it.
  void Sequence(std::string_view bytes, bool kept);
  // Encodes the bytes of a kept run up to its end or to the first sequence
  // that is cut by the run's end, damaged, or not in the table as one or two
  // bytes; gives the number of bytes taken.
  std::size_t EncodeWhole(std::string_view run);
  void Fault(bool kept);
  // Makes room for at least count more bytes after the field's.
  void Reserve(std::size_t count) {
    if (bytes_.size() - size_ < count) Grow(count);
  }
  void Grow(std::size_t count);

  cp932::CharacterEncoder& characters_;
  std::string bytes_;  // the room: the field's bytes are its first size_
  std::size_t size_ = 0;
  std::string character_;          // one character's bytes, where the table has no answer of one or two
  std::array<char, 4> pending_{};  // a sequence begun at the end of a run
  std::size_t pendingHave_ = 0;
  std::size_t pendingWanted_ = 0;  // 0 when no sequence is pending
  bool pendingKept_ = false;
  bool damaged_ = false;
  std::string refusal_;
};

}  // namespace pokopen
