#include "core/csv_reader.h"

namespace pokopen {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool IsLineEnd(int byte) { return byte == '\r' || byte == '\n'; }

}  // namespace

CsvReader::CsvReader(std::streambuf& source, std::size_t maxFieldBytes)
    : source_(source), maxFieldBytes_(maxFieldBytes) {}

int CsvReader::Take() { return source_.sbumpc(); }

int CsvReader::Peek() { return source_.sgetc(); }

void CsvReader::FinishLineEnd(int first) {
  if (first == '\r' && Peek() == '\n') Take();
  ++line_;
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
    // The end of the source or of a line: only a comma just before it makes a field.
    const bool pending = fieldPending_;
    fieldPending_ = false;
    fieldLine_ = line_;
    fieldCut_ = false;
    if (next != kEnd) FinishLineEnd(Take());
    if (pending) return std::string();
    if (next == kEnd) return std::nullopt;
  }

  fieldLine_ = line_;
  fieldCut_ = false;
  fieldPending_ = false;
  std::string field;
  std::size_t quotedLength = 0;  // bytes that trailing-blank trimming must keep

  if (Peek() == '"') {
    Take();
    for (int byte = Take(); byte != kEnd; byte = Take()) {
      if (byte == '"') {
        if (Peek() != '"') break;
        Take();
      } else if (IsLineEnd(byte)) {
        Append(field, byte);
        if (byte == '\r' && Peek() == '\n') Append(field, Take());
        ++line_;
        continue;
      }
      Append(field, byte);
    }
    quotedLength = field.size();
  }

  for (int byte = Take(); byte != kEnd; byte = Take()) {
    if (byte == ',') {
      fieldPending_ = true;
      break;
    }
    if (IsLineEnd(byte)) {
      FinishLineEnd(byte);
      break;
    }
    Append(field, byte);
  }

  while (field.size() > quotedLength && field.back() == ' ') field.pop_back();
  return field;
}

}  // namespace pokopen
