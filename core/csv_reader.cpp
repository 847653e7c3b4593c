/*
 * Splits a byte stream into fields through a fixed buffer. Peek refills the buffer when it is used
 * up, FindStop looks for the end of a run inside it, and AppendUpTo copies the run and moves on.
 * NextField drives these and carries one fact to its next call: whether a separator ended the
 * field, so that an empty one must follow.
 */
#include "core/csv_reader.h"

#include <algorithm>

namespace pokopen {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool IsLineEnd(int byte) { return byte == '\r' || byte == '\n'; }

}  // namespace

CsvReader::CsvReader(std::streambuf& source, std::size_t maxFieldBytes, char separator)
    : source_(source), maxFieldBytes_(maxFieldBytes), separator_(separator) {}

// Overwrites the buffer, so it is called only once next_ has reached end_; pointers from FindStop
// do not outlive it.
bool CsvReader::Refill() {
  const std::streamsize count = source_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  next_ = buffer_.data();
  end_ = next_ + std::max<std::streamsize>(count, 0);
  return count > 0;
}

int CsvReader::Peek() {
  if (next_ == end_ && !Refill()) return kEnd;
  // Without the cast a byte FF could read as -1 and pass for the end of the source.
  return static_cast<unsigned char>(*next_);
}

int CsvReader::Take() {
  const int byte = Peek();
  if (byte != kEnd) ++next_;
  return byte;
}

template <typename IsStop>
const char* CsvReader::FindStop(IsStop isStop) const {
  const char* stop = next_;
  while (stop != end_ && !isStop(*stop)) ++stop;
  return stop;
}

void CsvReader::AppendUpTo(std::string& field, const char* stop) {
  const auto length = static_cast<std::size_t>(stop - next_);
  // With a limit of 10, a field of 8 and a run of 5, 2 bytes are kept and all 5 are read past.
  const std::size_t room = maxFieldBytes_ - std::min(field.size(), maxFieldBytes_);
  field.append(next_, std::min(length, room));
  if (length > room) fieldCut_ = true;
  next_ = stop;
}

void CsvReader::FinishLineEnd(int first) {
  // CR LF counts as one line, even when the pair is split between two fills of the buffer.
  if (first == '\r' && Peek() == '\n') Take();
  ++line_;
  rowLine_ = line_;
}

void CsvReader::BeginField() {
  fieldLine_ = line_;
  rowLineOfField_ = rowLine_;
  fieldCut_ = false;
}

void CsvReader::Append(std::string& field, int byte) {
  if (field.size() < maxFieldBytes_) {
    field.push_back(static_cast<char>(byte));
  } else {
    fieldCut_ = true;
  }
}

std::optional<std::string> CsvReader::NextField() {
  for (;;) {
    while (Peek() == ' ') Take();
    const int next = Peek();
    if (next != kEnd && !IsLineEnd(next)) break;
    // The end of the source or of a line: only a separator just before it makes a field.
    const bool pending = fieldPending_;
    // Cleared at once, so "a," and two line ends give "a", one empty field and nothing for the
    // empty line.
    fieldPending_ = false;
    // Comes before the line end is consumed, so an empty field is reported on its own line and not
    // the next.
    BeginField();
    if (next != kEnd) FinishLineEnd(Take());
    if (pending) return std::string();
    if (next == kEnd) return std::nullopt;
  }

  BeginField();
  fieldPending_ = false;
  std::string field;
  std::size_t quotedLength = 0;  // bytes that trailing-blank trimming must keep

  // Runs of ordinary bytes are taken whole; the byte that stops a run is
  // dealt with on its own.
  if (Peek() == '"') {
    Take();
    while (Peek() != kEnd) {
      const char* stop = FindStop([](char byte) { return byte == '"' || IsLineEnd(byte); });
      AppendUpTo(field, stop);
      // The run reached the end of the buffer, not a stop; Peek refills it and the same field goes
      // on.
      if (stop == end_) continue;
      const int byte = Take();
      if (byte == '"') {
        if (Peek() != '"') break;
        Append(field, Take());
      } else {
        Append(field, byte);
        if (byte == '\r' && Peek() == '\n') Append(field, Take());
        ++line_;
      }
    }
    // For "a "b followed by a blank this is 2: the blank after a stays, the one after b is
    // dropped.
    quotedLength = field.size();
  }

  while (Peek() != kEnd) {
    const char separator = separator_;
    const char* stop = FindStop([separator](char byte) { return byte == separator || IsLineEnd(byte); });
    if (separator != ',' && std::find(next_, stop, ',') != stop) commaOutsideQuotes_ = true;
    AppendUpTo(field, stop);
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

  while (field.size() > quotedLength && field.back() == ' ') field.pop_back();
  return field;
}

// Reads as tab-separated with a field limit of 0, so no text is kept. One comma outside quotes
// decides for the comma, even where tabs occur. The source is left where reading stopped, not put
// back.
char ChooseSeparator(std::streambuf& source) {
  CsvReader reader(source, 0, '\t');
  while (reader.NextField()) {
    if (reader.CommaOutsideQuotes()) return ',';
  }
  return reader.SeparatorRead() ? '\t' : ',';
}

}  // namespace pokopen
