/*
 * Runs decode_at over two tables: sequences with the code point and length they must give, and
 * sequences that must give nothing. Both sit close to the limits of the encoding, where a wrong
 * mask or comparison would show first.
 */
#include "lib/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using brenquist::utf8::decode_at;

struct Valid {
  std::string bytes;
  // Byte offset of the lead byte within bytes.
  std::size_t at;
  std::uint32_t value;
  std::size_t length;
};

TEST(Utf8, DecodesWellFormedSequencesOfEveryLength) {
  // The rows include the edges of each length: 0x7F and 0x80, 0x800, 0x10000 and 0x10FFFF. Two
  // start past offset 0, to show that the offset is honoured.
  const Valid cases[] = {
      {"A", 0, 0x41, 1},
      {"\x7F", 0, 0x7F, 1},
      {"\xC2\x80", 0, 0x80, 2},
      {"x\xC3\xA9y", 1, 0xE9, 2},
      {"\xE0\xA0\x80", 0, 0x800, 3},
      {"\xE6\xA3\x8B", 0, 0x68CB, 3},
      {"\xEF\xBF\xBD", 0, 0xFFFD, 3},
      {"ab\xF0\x90\x80\x80", 2, 0x10000, 4},
      {"\xF0\x9F\x98\x80", 0, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4},
  };
  for (const auto& c : cases) {
    auto cp = decode_at(c.bytes, c.at);
    ASSERT_TRUE(cp) << c.bytes;
    EXPECT_EQ(cp->value, c.value) << c.bytes;
    EXPECT_EQ(cp->length, c.length) << c.bytes;
  }
}

TEST(Utf8, RefusesWhatIsNotWellFormed) {
  // The letter A is written \x41 because a plain A after \xC3 would be read as a further hex
  // digit.
  const std::pair<const char*, std::string> cases[] = {
      {"stray continuation byte", "\x80"},
      {"invalid lead byte", "\xFF"},
      {"five-byte lead", "\xF8\x88\x80\x80\x80"},
      {"cut short", "\xC3"},
      {"cut short at the end", "\xE6\xA3"},
      {"bad continuation", "\xC3\x41"},
      {"bad last continuation", "\xF0\x9F\x98\x41"},
      {"overlong two bytes", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"overlong four bytes", "\xF0\x80\x80\xAF"},
      {"first surrogate", "\xED\xA0\x80"},
      {"last surrogate", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(decode_at(bytes, 0)) << what;
  // A sequence cut short by the end of the text, not at its start.
  EXPECT_FALSE(decode_at(std::string("ok\xE6\xA3"), 2));
}

}  // namespace
