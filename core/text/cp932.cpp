#include "core/text/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/errors.h"
#include "core/text/utf8.h"

namespace pokopen::cp932 {

// One conversion descriptor, closed on every path. Each Run starts from the
// initial state, so texts converted one after another do not affect each other.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of input. At a sequence the target cannot hold, or that is
  // invalid in the source, calls onBad(rest of input, output so far), which
  // either throws or gives the number of input bytes to skip.
  template <typename OnBad>
  std::string Run(std::string_view input, OnBad onBad) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string output;
    char buffer[256];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
      char* out = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(cd_, &in, &inLeft, &out, &outLeft);
      const int error = errno;
      output.append(buffer, out);
      if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
      const std::size_t skip = onBad(std::string_view(in, inLeft), output);
      in += skip;
      inLeft -= skip;
    }
    return output;
  }

  // Converts all of input into output; false, with output as it was, when
  // input holds anything the target cannot hold.
  bool Whole(std::string_view input, std::string& output) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    output.append(buffer, out);
    return true;
  }

 private:
  iconv_t cd_;
};

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The bytes before the first one from 0x80 up: text that reads the same in
// UTF-8 and CP932.
std::size_t PlainPrefixLength(std::string_view text) {
  const auto high = std::find_if(text.begin(), text.end(), IsHighByte);
  return static_cast<std::size_t>(high - text.begin());
}

// Encoding stops at the first character CP932 cannot hold.
std::size_t RefuseCharacter(std::string_view rest, const std::string&) {
  const std::string_view character = rest.substr(0, Utf8SequenceLength(rest[0]));
  if (!IsValidUtf8(character)) throw Refusal(std::string(kDamagedMessage));
  throw Refusal(UnstorableMessage(character));
}

// Decoding replaces an invalid byte and goes on after it.
std::size_t ReplaceByte(std::string_view, std::string& output) {
  output.append(kReplacement);
  return 1;
}

}  // namespace

std::string UnstorableMessage(std::string_view character) {
  return "「" + std::string(character) + "」は保存できない文字です";
}

Encoder::Encoder() : converter_(std::make_unique<Converter>("CP932", "UTF-8")) {}
Encoder::~Encoder() = default;
std::string Encoder::operator()(std::string_view utf8) {
  // Plain text before the first other byte is the same in both encodings.
  const std::size_t start = PlainPrefixLength(utf8);
  if (start == utf8.size()) return std::string(utf8);
  std::string text(utf8.substr(0, start));
  text += converter_->Run(utf8.substr(start), RefuseCharacter);
  return text;
}

Decoder::Decoder() : converter_(std::make_unique<Converter>("UTF-8", "CP932")) {}
Decoder::~Decoder() = default;
std::string Decoder::operator()(std::string_view bytes) {
  // Bytes below 0x80 stand for themselves and are never the first byte of a
  // double-byte character: the plain text before the first other byte and
  // the blanks that fill out a field are copied, and only the rest converted.
  const std::size_t start = PlainPrefixLength(bytes);
  if (start == bytes.size()) return std::string(bytes);
  const std::size_t end = bytes.find_last_not_of(' ') + 1;
  std::string text(bytes.substr(0, start));
  text += converter_->Run(bytes.substr(start, end - start), ReplaceByte);
  text.append(bytes.size() - end, ' ');
  return text;
}

CharacterEncoder::CharacterEncoder()
    : converter_(std::make_unique<Converter>("CP932", "UTF-8")),
      known_(std::make_unique<std::uint16_t[]>(kSlots)) {}
CharacterEncoder::~CharacterEncoder() = default;

std::uint16_t CharacterEncoder::Ask(char32_t codePoint, std::string_view character) {
  std::uint16_t& known = known_[Slot(codePoint)];
  std::string bytes;
  if (!converter_->Whole(character, bytes)) {
    known = kUnstorable;
  } else if (bytes.size() == 1) {
    known = static_cast<std::uint16_t>(kSingleByte + static_cast<unsigned char>(bytes[0]));
  } else if (bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81) {
    known = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                       static_cast<unsigned char>(bytes[1]));
  } else {
    known = kOtherLength;  // Append asks iconv each time
  }
  return known;
}

bool CharacterEncoder::Append(std::string_view character, std::string& out) {
  // Characters from U+10000 up take four bytes; CP932 holds none of them,
  // so they are not remembered.
  if (character.size() > 3) return converter_->Whole(character, out);
  const char32_t codePoint =
      DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(character.data()), character.size());
  const std::uint16_t known = Bytes(codePoint, character);
  if (known == kUnstorable) return false;
  if (known == kOtherLength) return converter_->Whole(character, out);
  if (known < kSingleByte + 0x100) {
    out.push_back(static_cast<char>(known - kSingleByte));
  } else {
    const char pair[] = {static_cast<char>(known >> 8), static_cast<char>(known & 0xFF)};
    out.append(pair, 2);
  }
  return true;
}

namespace {

constexpr std::size_t kLeadBytes = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
constexpr std::uint32_t kInvalid = 0xFE;  // not CP932: U+FFFD for its first byte
constexpr std::uint32_t kLong = 0xFF;     // longer than three bytes: asked each time

// Where a pair's answer is kept, after the 256 single bytes.
std::size_t PairSlot(unsigned char lead, unsigned char trail) {
  const std::size_t row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
  return 0x100 + row * 0x100 + trail;
}

}  // namespace

CharacterDecoder::CharacterDecoder()
    : converter_(std::make_unique<Converter>("UTF-8", "CP932")),
      known_(std::make_unique<std::uint32_t[]>(0x100 + kLeadBytes * 0x100)) {}
CharacterDecoder::~CharacterDecoder() = default;

std::uint32_t CharacterDecoder::Known(std::string_view character, std::uint32_t& known) {
  std::string text;
  if (!converter_->Whole(character, text) || text.empty()) {
    known = kInvalid;
  } else if (text.size() > 3) {
    known = kLong;
  } else {
    known = static_cast<std::uint32_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
      known |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * (i + 1));
  }
  return known;
}

void CharacterDecoder::Append(std::string_view bytes, std::string& out) {
  // Every byte gives at most three bytes of UTF-8 (a half-width katakana or
  // U+FFFD for one byte, at most three for a pair): the text is written into
  // that room through a pointer and the room cut to what was written. Only
  // an answer longer than three bytes goes through the string itself.
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::uint32_t* const table = known_.get();  // kept in a register while the bytes are written
  std::size_t written = out.size();
  out.resize(written + 3 * size);
  char* to = out.data() + written;
  std::size_t i = 0;
  while (i < size) {
    const unsigned char byte = in[i];
    if (byte < 0x80) {  // stands for itself
      *to++ = static_cast<char>(byte);
      ++i;
      continue;
    }
    std::size_t length = 1;
    std::uint32_t known = kInvalid;
    if (!IsLeadByte(byte)) {
      known = table[byte];
      if (known == 0) known = Known(bytes.substr(i, 1), table[byte]);
    } else if (i + 1 < size) {
      std::uint32_t& slot = table[PairSlot(byte, in[i + 1])];
      known = slot != 0 ? slot : Known(bytes.substr(i, 2), slot);
      length = 2;
    }
    if (known == kInvalid) {
      // An invalid byte becomes U+FFFD and decoding goes on at the byte after it.
      std::copy(kReplacement.begin(), kReplacement.end(), to);
      to += kReplacement.size();
      ++i;
      continue;
    }
    if (known == kLong) {
      out.resize(static_cast<std::size_t>(to - out.data()));
      converter_->Whole(bytes.substr(i, length), out);
      written = out.size();
      out.resize(written + 3 * (size - i));
      to = out.data() + written;
    } else {
      to[0] = static_cast<char>(known >> 8);
      to[1] = static_cast<char>(known >> 16);
      to[2] = static_cast<char>(known >> 24);
      to += known & 0xFF;
    }
    i += length;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

std::size_t CharacterDecoder::AppendCharacter(std::string_view bytes, std::string& out) {
  // One step of Append's loop.
  const auto byte = static_cast<unsigned char>(bytes[0]);
  if (byte < 0x80) {
    out.push_back(bytes[0]);
    return 1;
  }
  std::size_t length = 1;
  std::uint32_t known = kInvalid;
  if (!IsLeadByte(byte)) {
    known = known_[byte];
    if (known == 0) known = Known(bytes.substr(0, 1), known_[byte]);
  } else if (bytes.size() > 1) {
    std::uint32_t& slot = known_[PairSlot(byte, static_cast<unsigned char>(bytes[1]))];
    known = slot != 0 ? slot : Known(bytes.substr(0, 2), slot);
    length = 2;
  }
  if (known == kInvalid) {
    out.append(kReplacement);
    return 1;
  }
  if (known == kLong) {
    converter_->Whole(bytes.substr(0, length), out);
  } else {
    for (std::uint32_t i = 1; i <= (known & 0xFF); ++i) out.push_back(static_cast<char>(known >> (8 * i)));
  }
  return length;
}

std::string CharacterDecoder::operator()(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  Append(bytes, text);
  return text;
}

std::string Encode(std::string_view utf8) { return Encoder()(utf8); }

std::string Decode(std::string_view bytes) { return Decoder()(bytes); }

std::string_view WithoutFillingBlanks(std::string_view field) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
  std::size_t end = field.size();
  for (std::uint64_t word = 0; end >= 8; end -= 8) {
    std::memcpy(&word, field.data() + end - 8, 8);
    if (word != kEightBlanks) break;
  }
  while (end > 0 && field[end - 1] == ' ') --end;
  return field.substr(0, end);
}

std::string_view CutToWidth(std::string_view bytes, std::size_t width) {
  // A byte that cannot lead a double-byte character always ends one, so a
  // character starts right after it. From there, lead-range bytes pair up
  // (the second of a pair being a trail byte that lies in the lead range),
  // so the cut falls inside a character exactly when an odd number of
  // lead-range bytes stand right before it. Only that run is looked at, not
  // the whole text, which for field-sized texts costs much less.
  const std::size_t limit = std::min(bytes.size(), width);
  std::size_t run = 0;
  while (run < limit && IsLeadByte(static_cast<unsigned char>(bytes[limit - 1 - run]))) ++run;
  return bytes.substr(0, limit - run % 2);
}

std::string Field(std::string_view utf8, std::size_t width) {
  std::string field(CutToWidth(Encode(utf8), width));
  field.resize(width, ' ');
  return field;
}

}  // namespace pokopen::cp932
