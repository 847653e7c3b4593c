#include "core/text/utf8_field_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/errors.h"
#include "core/maintenance/list_conversion.h"
#include "core/text/cp932.h"
#include "core/text/utf8.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

// What a field comes to: its CP932 bytes, or the refusal it gets.
struct Outcome {
  std::string bytes;
  std::string refusal;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << testing::PrintToString(outcome.bytes) << " refused: " << outcome.refusal;
}

// iconv's answer, through Encode, for a whole text.
Outcome Expected(std::string_view text) {
  try {
    return {cp932::Encode(text), ""};
  } catch (const Refusal& refusal) {
    return {"", refusal.what()};
  }
}

// The field encoder's answer for a text handed on in runs cut at cuts.
Outcome Encoded(Utf8FieldEncoder& encoder, std::string_view text, const std::vector<std::size_t>& cuts = {}) {
  encoder.Begin();
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    encoder.Keep(text.substr(from, cut - from));
    from = cut;
  }
  encoder.Keep(text.substr(from));
  encoder.Finish(false);
  if (!encoder.Refusal().empty()) return {"", encoder.Refusal()};
  return {std::string(encoder.Field()), ""};
}

std::string Utf8Of(char32_t point) {
  std::string bytes;
  AppendUtf8(bytes, point);
  return bytes;
}

std::vector<char32_t> BmpCodePoints() {
  std::vector<char32_t> points;
  for (char32_t point = 1; point < 0x10000; ++point) {
    if (point < 0xD800 || point > 0xDFFF) points.push_back(point);
  }
  return points;
}

// Every character of the BMP alone, between plain runs long enough for the
// 16-byte copy, cut after its lead byte, and beside itself and a common
// character in both orders and at the run's end, each asked first of iconv
// and then of the table: the bytes Encode gives, or its refusal.
TEST(Utf8FieldEncoder, EncodesEveryBmpCharacterAsIconvDoes) {
  cp932::CharacterEncoder characters;
  Utf8FieldEncoder encoder(characters);
  const std::string plain = "0123456789abcdefghij";
  int stored = 0;
  for (int round = 0; round < 2; ++round) {
    for (const char32_t point : BmpCodePoints()) {
      const std::string character = Utf8Of(point);
      SCOPED_TRACE(testing::Message()
                   << "U+" << std::hex << static_cast<std::uint32_t>(point) << " round " << round);
      const Outcome alone = Expected(character);
      ASSERT_EQ(Encoded(encoder, character), alone);
      ASSERT_EQ(Encoded(encoder, character, {1}), alone);
      const std::string between = plain + character + plain + character;
      ASSERT_EQ(Encoded(encoder, between, {plain.size() + 1}), Expected(between));
      const std::string beside = character + "亜" + character + character + "亜" + character;
      ASSERT_EQ(Encoded(encoder, beside), Expected(beside));
      ASSERT_FALSE(encoder.Damaged());
      if (alone.refusal.empty()) ++stored;
    }
  }
  EXPECT_GT(stored, 2 * 7000);  // the code page's characters came through, not only refusals
}

// Three-byte forms that are not UTF-8, overlongs (E0 80-9F) and surrogates
// (ED A0-BF), each after its code point's own character was encoded, so the
// table holds an answer for that code point: alone, between characters and
// before plain bytes, they are damaged text, never that character.
TEST(Utf8FieldEncoder, RefusesOverlongsAndSurrogatesWhereverTheyStand) {
  cp932::CharacterEncoder characters;
  Utf8FieldEncoder encoder(characters);
  int known = 0;
  for (const auto& [lead, low, high] : {std::tuple{0xE0, 0x80, 0x9F}, std::tuple{0xED, 0xA0, 0xBF}}) {
    for (int second = low; second <= high; ++second) {
      for (int third = 0x80; third <= 0xBF; ++third) {
        const std::string form{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
        const char32_t point =
            static_cast<char32_t>((lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F));
        SCOPED_TRACE(testing::PrintToString(form));
        if (point >= 0x80 && (point < 0xD800 || point > 0xDFFF) &&
            Encoded(encoder, Utf8Of(point)).refusal.empty())
          ++known;
        for (const std::string& text :
             {form, "亜" + form + "亜亜ab", form + "亜亜" + form, "用語" + form + "abcdefgh"}) {
          Utf8FieldEncoder fresh(characters);
          ASSERT_EQ(Encoded(fresh, text), Outcome({"", std::string(cp932::kDamagedMessage)}));
          ASSERT_TRUE(fresh.Damaged());
        }
      }
    }
  }
  EXPECT_GT(known, 100);  // overlongs of characters the table had answered
}

// A character after plain runs of every length from 0 to 24 and before
// plain runs of every length, in one run and cut after the plain bytes: the
// plain bytes come through up to the character, whatever their length.
TEST(Utf8FieldEncoder, CopiesPlainRunsOfEveryLengthUpToTheCharacter) {
  cp932::CharacterEncoder characters;
  Utf8FieldEncoder encoder(characters);
  const std::string letters = "abcdefghijklmnopqrstuvwxy";
  for (const std::string character : {"亜", "ｱ", "§", "\xE3\x81", "😀"}) {
    for (std::size_t before = 0; before <= 24; ++before) {
      for (std::size_t after = 0; after <= 24; ++after) {
        const std::string text = letters.substr(0, before) + character + letters.substr(0, after);
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_EQ(Encoded(encoder, text), Expected(text));
        if (before > 0) {
          ASSERT_EQ(Encoded(encoder, text, {before}), Expected(text));
        }
      }
    }
  }
}

// Texts of mixed plain runs, storable characters, characters CP932 cannot
// hold and damaged bytes, handed on in runs cut anywhere: the bytes or the
// first refusal Encode gives, and damage exactly where the text is not UTF-8.
TEST(Utf8FieldEncoder, EncodesMixedRunsAsIconvDoes) {
  std::vector<std::string> storable;
  std::vector<std::string> unstorable;
  for (const char32_t point : BmpCodePoints()) {
    if (point < 0x80) continue;
    (Expected(Utf8Of(point)).refusal.empty() ? storable : unstorable).push_back(Utf8Of(point));
  }
  std::vector<std::string> often;
  for (std::string_view text = "用語内容の説明、例文つき亜ソ表ｱｶﾞ～−①髙﨑№¥§"; !text.empty();) {
    const std::size_t length = DecodeUtf8(text).length;
    often.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  const std::string damaged[] = {"\x80", "\xC0\xAF", "\xE3\x81", "\xED\xA0\x80", "\xF8\x88\x80\x80", "\xFF"};
  // The first and the last code point past the BMP, and two between.
  const std::string beyond[] = {"\xF0\x90\x80\x80", "😀", "\xF0\xA0\xAE\xB7", "\xF4\x8F\xBF\xBF"};
  std::mt19937 random(20270104);
  cp932::CharacterEncoder characters;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int pieces = static_cast<int>(random() % 12);
    for (int piece = 0; piece < pieces; ++piece) {
      const unsigned kind = random() % 100;
      if (kind < 40) {
        text += storable[random() % storable.size()];
      } else if (kind < 80) {
        text += std::string(random() % 40, static_cast<char>('!' + random() % 90));
      } else if (kind < 90 || n % 4 != 0) {
        text += often[random() % often.size()];  // characters met again and again
      } else if (kind < 94) {
        text += unstorable[random() % unstorable.size()];
      } else if (kind < 97) {
        text += beyond[random() % std::size(beyond)];
      } else {
        text += damaged[random() % std::size(damaged)];
      }
    }
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1; at < text.size(); at += 1 + random() % 24) cuts.push_back(at);
    Utf8FieldEncoder encoder(characters);
    ASSERT_EQ(Encoded(encoder, text, cuts), Expected(text)) << testing::PrintToString(text);
    ASSERT_EQ(encoder.Damaged(), !IsValidUtf8(text)) << testing::PrintToString(text);
  }
}

// One encoder for fields of lengths that rise past its room's first size
// and fall again, handed on in runs cut inside characters: each field's
// bytes are its own, whatever the fields before it left in the room.
TEST(Utf8FieldEncoder, KeepsEachFieldApartInTheRoomItUsesAgain) {
  cp932::CharacterEncoder characters;
  Utf8FieldEncoder encoder(characters);
  const std::string unit = "亜a表ｱ§ ";
  for (const std::size_t units : {0, 1, 7, 900, 4000, 3, 12000, 0, 2, 600}) {
    std::string text;
    for (std::size_t n = 0; n < units; ++n) text += unit;
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1; at < text.size(); at += 997) cuts.push_back(at);
    SCOPED_TRACE(units);
    ASSERT_EQ(Encoded(encoder, text, cuts), Expected(text));
    ASSERT_EQ(Encoded(encoder, text), Expected(text));
  }
}

// A UTF-8 list of every character CP932 holds, in fields that cross the
// reader's buffer and the field's 50-byte cut at every place, converts to
// the records its CP932 encoding converts to.
TEST(Utf8FieldEncoder, ConvertsAListAsItsCp932EncodingConverts) {
  std::string list;
  std::size_t line = 0;
  std::string field;
  for (const char32_t point : BmpCodePoints()) {
    if (point < 0x80 || !Expected(Utf8Of(point)).refusal.empty()) continue;
    field += Utf8Of(point);
    if (point % 7 == 0) field += std::string(point % 23, 'a');
    if (field.size() < 40 + line % 60) continue;
    list += field + (++line % 2 == 0 ? "\r\n" : ",");
    field.clear();
  }
  list += field + "\r\n";
  WorkDir dir;
  dir.Write("utf8.csv", list);
  dir.Write("cp932.csv", cp932::Encode(list));
  const Conversion fromCp932 = ConvertCsv("./cp932.csv");
  const std::string expected = dir.Read("work.tmp");
  const Conversion fromUtf8 = ConvertCsv("./utf8.csv");
  EXPECT_EQ(fromUtf8.records, fromCp932.records);
  EXPECT_EQ(fromUtf8.cutFields, fromCp932.cutFields);
  EXPECT_GT(fromUtf8.cutFields, 0);
  EXPECT_TRUE(dir.Read("work.tmp") == expected);  // megabytes: compared without printing them
}

// Text CP932 cannot hold is refused naming its line and character, wherever
// it stands: after plain runs of every length, at the end of the reader's
// buffer, in a quoted field that spans lines.
TEST(Utf8FieldEncoder, RefusesUnstorableTextNamingItsLine) {
  const struct {
    const char* name;
    std::string list;
    std::string message;
  } cases[] = {
      {"after_a_long_plain_run",
       "あ,い\r\n" + std::string(70000, 'a') + ",x\r\n" + std::string(4000, 'c') + "😀,y\r\n",
       "ファイル ./list.csv の 3 行目は登録できません。\n「😀」は保存できない文字です"},
      {"at_the_buffer_end", "用語,内容\r\n" + std::string((1 << 14) - 17, 'b') + ",©\r\n",
       "ファイル ./list.csv の 2 行目は登録できません。\n「©」は保存できない文字です"},
      {"in_a_quoted_field_over_lines", "a,b\r\nc,d\r\ne,\"行\r\n𠮷\"\r\n",
       "ファイル ./list.csv の 3 行目は登録できません。\n「𠮷」は保存できない文字です"},
      {"first_of_two", "亜,\u200B\u00A9\r\n",
       "ファイル ./list.csv の 1 行目は登録できません。\n「\u200B」は保存できない文字です"},
  };
  for (const auto& row : cases) {
    WorkDir dir;
    dir.Write("list.csv", row.list);
    try {
      ConvertCsv("./list.csv");
      ADD_FAILURE() << row.name << ": not refused";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), row.message) << row.name;
    }
  }
}

}  // namespace
}  // namespace pokopen
