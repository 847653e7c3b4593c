#include "core/text/csv_reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pokopen {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();
constexpr std::string_view kBlanks = "                                ";

bool IsLineEnd(int byte) { return byte == '\r' || byte == '\n'; }

}  // namespace

CsvReader::CsvReader(std::streambuf& source, std::size_t maxFieldBytes, char separator)
    : source_(source), maxFieldBytes_(maxFieldBytes), separator_(separator) {}

bool CsvReader::Refill() {
  const std::streamsize count = source_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  next_ = buffer_.data();
  end_ = next_ + std::max<std::streamsize>(count, 0);
  return count > 0;
}

int CsvReader::Peek() {
  if (next_ == end_ && !Refill()) return kEnd;
  return static_cast<unsigned char>(*next_);
}

int CsvReader::Take() {
  const int byte = Peek();
  if (byte != kEnd) ++next_;
  return byte;
}

const char* CsvReader::FindStop(char stop) const { return byte_scan::FindStopOrLineEnd(next_, end_, stop); }

void CsvReader::Keep(std::string_view bytes) {
  const std::size_t room = maxFieldBytes_ - std::min(kept_, maxFieldBytes_);
  const std::size_t taken = std::min(bytes.size(), room);
  if (taken > 0) sink_->Keep(bytes.substr(0, taken));
  kept_ += taken;
  if (taken < bytes.size()) {
    fieldCut_ = true;
    sink_->ReadPast(bytes.substr(taken));
  }
}

void CsvReader::KeepHeldBlanks() {
  for (; blanksHeld_ > 0; blanksHeld_ -= std::min(blanksHeld_, kBlanks.size())) {
    Keep(kBlanks.substr(0, std::min(blanksHeld_, kBlanks.size())));
  }
}

void CsvReader::KeepUnquotedUpTo(const char* stop) {
  const std::string_view run(next_, static_cast<std::size_t>(stop - next_));
  next_ = stop;
  const std::size_t lastText = run.find_last_not_of(' ');
  if (lastText == std::string_view::npos) {
    blanksHeld_ += run.size();
    return;
  }
  // Text follows the blanks held back, so they are inside the field, unless
  // the limit cuts the field before that text: blanks right before the cut
  // end what the field keeps, and are dropped as blanks after a field are,
  // wherever a read of the source happened to end among them.
  const std::string_view text = run.substr(0, lastText + 1);
  const std::size_t room = maxFieldBytes_ - std::min(kept_, maxFieldBytes_);
  if (blanksHeld_ + text.size() <= room) {
    KeepHeldBlanks();
    Keep(text);
  } else {
    const std::size_t roomForText = room - std::min(blanksHeld_, room);
    const std::string_view kept = text.substr(0, roomForText);
    const std::size_t lastKept = kept.find_last_not_of(' ');
    if (lastKept != std::string_view::npos) {
      KeepHeldBlanks();
      sink_->Keep(kept.substr(0, lastKept + 1));
    }
    kept_ = maxFieldBytes_;
    fieldCut_ = true;
    sink_->ReadPast(text.substr(roomForText));
  }
  blanksHeld_ = run.size() - lastText - 1;
}

void CsvReader::FinishLineEnd(int first) {
  if (first == '\r' && Peek() == '\n') Take();
  ++line_;
  rowLine_ = line_;
}

void CsvReader::BeginField() {
  fieldLine_ = line_;
  rowLineOfField_ = rowLine_;
  fieldCut_ = false;
}

namespace {

// Keeps the field's bytes in a string.
class StringSink final : public FieldSink {
 public:
  explicit StringSink(std::string& field) : field_(field) {}
  void Keep(std::string_view run) override { field_.append(run); }
  void ReadPast(std::string_view) override {}

 private:
  std::string& field_;
};

}  // namespace

std::optional<std::string> CsvReader::NextField() {
  std::string field;
  if (!NextField(field)) return std::nullopt;
  return field;
}

bool CsvReader::NextField(std::string& field) {
  std::string_view view;
  if (!NextField(field, view)) {
    field.clear();
    return false;
  }
  if (view.data() != field.data()) field.assign(view);
  return true;
}

bool CsvReader::NextField(std::string& room, std::string_view& field) {
  const Start start = BeginNextField();
  if (start != Start::kText) {
    field = {};
    return start == Start::kEmptyField;
  }
  if (TakeWholeField([&](std::string_view text) { field = text; })) return true;
  room.clear();
  StringSink sink(room);
  TakeField(sink);
  field = room;
  return true;
}

bool CsvReader::NextField(FieldSink& sink) {
  const Start start = BeginNextField();
  if (start != Start::kText) return start == Start::kEmptyField;
  if (TakeWholeField([&](std::string_view text) {
        if (!text.empty()) sink.Keep(text);
      })) {
    return true;
  }
  TakeField(sink);
  return true;
}

// Most fields end within the buffer and within the limit, unquoted or in
// plain quotes: no quote doubled, no line end inside, the separator or a line
// end right after the closing quote. Such a field is handed on in one run,
// as the general path below would hand it on, and its end is consumed; any
// other field is left to that path, nothing consumed.
template <typename KeepText>
bool CsvReader::TakeWholeField(KeepText keep) {
  std::string_view text;
  const char* stop;
  if (*next_ == '"') {
    const char* const close = byte_scan::FindStopOrLineEnd(next_ + 1, end_, '"');
    if (end_ - close < 2 || *close != '"') return false;
    stop = close + 1;
    if (*stop != separator_ && !IsLineEnd(*stop)) return false;
    text = std::string_view(next_ + 1, static_cast<std::size_t>(close - next_ - 1));
    if (text.size() > maxFieldBytes_) return false;
  } else {
    stop = FindStop(separator_);
    if (stop == end_) return false;
    const std::string_view run(next_, static_cast<std::size_t>(stop - next_));
    // Blanks after the text count toward the limit too.
    if (run.size() > maxFieldBytes_) return false;
    if (separator_ != ',' && run.find(',') != std::string_view::npos) commaOutsideQuotes_ = true;
    text = run.substr(0, run.find_last_not_of(' ') + 1);
  }
  // A CR that ends the buffer is left to the general path: the LF that may
  // follow it would be looked for in the next read, and the buffer the field
  // lies in must stay as it is until the next field is asked for.
  if (*stop == '\r' && stop + 1 == end_) return false;
  keep(text);
  next_ = stop + 1;
  if (*stop == separator_) {
    fieldPending_ = true;
    separatorRead_ = true;
  } else {
    FinishLineEnd(static_cast<unsigned char>(*stop));
  }
  return true;
}

CsvReader::Start CsvReader::BeginNextField() {
  // Most fields begin right where the last one ended, with text.
  if (next_ != end_ && *next_ != ' ' && !IsLineEnd(*next_)) {
    BeginField();
    fieldPending_ = false;
    return Start::kText;
  }
  return SkipToNextField();
}

CsvReader::Start CsvReader::SkipToNextField() {
  for (;;) {
    while (Peek() == ' ') Take();
    const int next = Peek();
    if (next != kEnd && !IsLineEnd(next)) break;
    // The end of the source or of a line: only a separator just before it makes a field.
    const bool pending = fieldPending_;
    fieldPending_ = false;
    BeginField();
    if (next != kEnd) FinishLineEnd(Take());
    if (pending) return Start::kEmptyField;
    if (next == kEnd) return Start::kEnd;
  }
  BeginField();
  fieldPending_ = false;
  return Start::kText;
}

void CsvReader::TakeField(FieldSink& sink) {
  sink_ = &sink;
  kept_ = 0;
  blanksHeld_ = 0;

  // Runs of ordinary bytes are handed on whole; the byte that stops a run is
  // dealt with on its own.
  if (Peek() == '"') {
    Take();
    while (Peek() != kEnd) {
      const char* stop = FindStop('"');
      Keep(std::string_view(next_, static_cast<std::size_t>(stop - next_)));
      next_ = stop;
      if (stop == end_) continue;
      const char byte = static_cast<char>(Take());
      if (byte == '"') {
        if (Peek() != '"') break;
        Take();
        Keep("\"");
      } else {
        Keep(std::string_view(&byte, 1));
        if (byte == '\r' && Peek() == '\n') {
          Take();
          Keep("\n");
        }
        ++line_;
      }
    }
  }

  while (Peek() != kEnd) {
    const char separator = separator_;
    const char* stop = FindStop(separator);
    if (separator != ',' && std::memchr(next_, ',', static_cast<std::size_t>(stop - next_)) != nullptr) {
      commaOutsideQuotes_ = true;
    }
    KeepUnquotedUpTo(stop);
    if (stop == end_) continue;
    const int byte = Take();
    if (byte == separator) {
      fieldPending_ = true;
      separatorRead_ = true;
    } else {
      FinishLineEnd(byte);
    }
    break;
  }
  if (kept_ + blanksHeld_ > maxFieldBytes_) fieldCut_ = true;
}

namespace byte_scan {
namespace {

bool IsControlCode(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x20 && code != '\t' && code != '\n' && code != '\f' && code != '\r' && code != 0x1A;
}

}  // namespace

const char* FindStopOrLineEndPlain(const char* from, const char* end, char stop) {
  while (from != end && *from != stop && !IsLineEnd(*from)) ++from;
  return from;
}

bool HoldsControlCodesPlain(std::string_view bytes) { return std::ranges::any_of(bytes, IsControlCode); }

#if defined(__SSE2__)

namespace {

constexpr std::size_t kBlock = sizeof(__m128i);

__m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

__m128i Matches(__m128i block, char byte) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte)); }

}  // namespace

const char* FindStopOrLineEnd(const char* from, const char* end, char stop) {
  for (; end - from >= static_cast<std::ptrdiff_t>(kBlock); from += kBlock) {
    const __m128i block = Load(from);
    const __m128i found =
        _mm_or_si128(_mm_or_si128(Matches(block, stop), Matches(block, '\r')), Matches(block, '\n'));
    if (const int mask = _mm_movemask_epi8(found); mask != 0) return from + __builtin_ctz(mask);
  }
  return FindStopOrLineEndPlain(from, end, stop);
}

namespace {

// Bytes up to 0x1F are those the unsigned minimum with 0x1F leaves alone.
__m128i LowBytes(__m128i block) { return _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block); }

// The exact check: the control codes of every block gathered, looked at once
// at the end, since text seldom holds one.
bool HoldsControlCodesExactly(const char* from, const char* const end) {
  __m128i controls = _mm_setzero_si128();
  for (; end - from >= static_cast<std::ptrdiff_t>(kBlock); from += kBlock) {
    const __m128i block = Load(from);
    const __m128i allowed =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(Matches(block, '\t'), Matches(block, '\n')),
                                  _mm_or_si128(Matches(block, '\f'), Matches(block, '\r'))),
                     Matches(block, 0x1A));
    controls = _mm_or_si128(controls, _mm_andnot_si128(allowed, LowBytes(block)));
  }
  return _mm_movemask_epi8(controls) != 0 ||
         HoldsControlCodesPlain(std::string_view(from, static_cast<std::size_t>(end - from)));
}

}  // namespace

bool HoldsControlCodes(std::string_view bytes) {
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  // A first pass lets only the line ends and the tab through, which text is
  // full of; the form feed and the end-of-file mark, which are rare, are
  // told from control codes by the exact check, run only where the first
  // pass found such a byte.
  __m128i suspects = _mm_setzero_si128();
  const char* at = from;
  for (; end - at >= static_cast<std::ptrdiff_t>(kBlock); at += kBlock) {
    const __m128i block = Load(at);
    const __m128i common =
        _mm_or_si128(_mm_or_si128(Matches(block, '\n'), Matches(block, '\r')), Matches(block, '\t'));
    suspects = _mm_or_si128(suspects, _mm_andnot_si128(common, LowBytes(block)));
  }
  if (_mm_movemask_epi8(suspects) != 0) return HoldsControlCodesExactly(from, end);
  return HoldsControlCodesPlain(std::string_view(at, static_cast<std::size_t>(end - at)));
}

#else

const char* FindStopOrLineEnd(const char* from, const char* end, char stop) {
  return FindStopOrLineEndPlain(from, end, stop);
}

bool HoldsControlCodes(std::string_view bytes) { return HoldsControlCodesPlain(bytes); }

#endif

}  // namespace byte_scan

char ChooseSeparator(std::streambuf& source) {
  CsvReader reader(source, 0, '\t');
  while (reader.NextField()) {
    if (reader.CommaOutsideQuotes()) return ',';
  }
  return reader.SeparatorRead() ? '\t' : ',';
}

}  // namespace pokopen
