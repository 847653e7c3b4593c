#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/errors.h"

namespace pokopen::cp932 {
namespace {

// One decoder used for a run of texts gives each text what Decode gives it
// alone: a lone lead byte at the end of one text is not joined to the next.
TEST(Cp932Decoder, DecodesEachTextOnItsOwn) {
  const std::vector<std::string> texts = {"\x82\xA0", "\x88", "\x9F", "abc ", "\x88\x9F"};
  Decoder decode;
  for (const std::string& text : texts) EXPECT_EQ(decode(text), Decode(text)) << text;
  EXPECT_EQ(Decode("\x88"), "\xEF\xBF\xBD");
}

// Plain text before the first double-byte character and the blanks that fill
// out a field are read as they stand, whatever lies between them.
TEST(Cp932Decoder, ReadsPlainTextAndFillingBlanksAroundOtherBytes) {
  Decoder decode;
  EXPECT_EQ(decode("ab \x88\x9F  "), "ab 亜  ");
  EXPECT_EQ(decode("a\\~\x88  "), "a\\~\xEF\xBF\xBD  ");
  EXPECT_EQ(decode("\x83\x5C "), "ソ ");
  EXPECT_EQ(decode("x\xB1"), "xｱ");
  EXPECT_EQ(decode("   "), "   ");
  EXPECT_EQ(decode(""), "");
}

// Plain text reads the same in both encodings; what follows it is converted
// and refused as Encode refuses it.
TEST(Cp932Encoder, KeepsPlainTextAndConvertsTheRest) {
  Encoder encode;
  EXPECT_EQ(encode("apple"), "apple");
  EXPECT_EQ(encode("a\\~ 亜b"), "a\\~ \x88\x9F"
                                "b");
  EXPECT_EQ(encode(""), "");
  EXPECT_THROW(encode("ok \x80"), Refusal);
  EXPECT_THROW(encode("ok 😀"), Refusal);
}

TEST(Cp932Encoder, GoesOnAfterARefusedText) {
  Encoder encode;
  EXPECT_EQ(encode("亜"), "\x88\x9F");
  EXPECT_THROW(encode("a😀"), Refusal);
  EXPECT_EQ(encode("あa"), "\x82\xA0"
                           "a");
}

}  // namespace
}  // namespace pokopen::cp932
