// Engine output to event lines: joining across reads, line ends, blank lines, white space, bad UTF-8, caps.
#include <gtest/gtest.h>

#include "pikafish/output_lines.h"

namespace brenquist::pikafish {
namespace {

struct SplitCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
};

std::vector<std::string> run(const std::vector<std::string>& chunks, std::size_t cap = LineJoiner::kDefaultMaxLine) {
  LineJoiner joiner(cap);
  std::vector<std::string> out;
  for (const auto& c : chunks) joiner.feed(c, out);
  joiner.finish(out);
  return out;
}

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesTheLines) { EXPECT_EQ(run(GetParam().chunks), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Output, Split,
    ::testing::Values(
        SplitCase{"CrlfLfAndBlank", {"readyok\r\nbestmove h2e2\n\n"}, {"readyok", "bestmove h2e2"}},
        SplitCase{"OnlyWhiteSpace", {" \t \r\n  \n\t"}, {}},
        SplitCase{"LineInTwoWrites", {"bestm", "ove a0a1 ponder a9a8\n"}, {"bestmove a0a1 ponder a9a8"}},
        SplitCase{"CrlfSplitBetweenReads", {"readyok\r", "\ninfo depth 1\r", "\r\n"}, {"readyok", "info depth 1"}},
        SplitCase{"ManyInOneAndRestLater", {"a\nb\nc", "d\n"}, {"a", "b", "cd"}},
        SplitCase{"UnfinishedAtEnd", {"info string last"}, {"info string last"}},
        SplitCase{"TrimsBothEnds", {"   uciok  \t\r\n"}, {"uciok"}},
        SplitCase{"TrimsUnicodeSpace", {"\xE3\x80\x80info\xC2\xA0\n"}, {"info"}},
        SplitCase{"KeepsInnerSpace", {"info  depth   3\n"}, {"info  depth   3"}},
        SplitCase{"InvalidBytesReplaced", {"bad \xFF\xFE end\n"}, {"bad \xEF\xBF\xBD\xEF\xBF\xBD end"}},
        SplitCase{"TruncatedSequenceIsOneReplacement", {"x\xE6\xA3\n"}, {"x\xEF\xBF\xBD"}},
        SplitCase{"SurrogateEncodingReplaced", {"\xED\xA0\x80\n"}, {"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
        SplitCase{"MultibyteSplitAcrossReads", {"\xE8\xB1", "\xA1\xE6\xA3\x8B\n"}, {"\xE8\xB1\xA1\xE6\xA3\x8B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Split, ALineThatNeverEndsIsCutIntoCappedPieces) {
  std::string endless(10000, 'x');
  auto lines = run({endless.substr(0, 3000), endless.substr(3000), "\n"}, 4096);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 4096u);
  EXPECT_EQ(lines[1].size(), 4096u);
  EXPECT_EQ(lines[0] + lines[1] + lines[2], endless);
}

TEST(Split, ACapNeverCutsACharacterInTwo) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "\xE8\xB1\xA1";  // 3 bytes each
  auto lines = run({text}, 1000);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 1000u);
    EXPECT_EQ(decode_utf8_lossy(l), l);
    joined += l;
  }
  EXPECT_EQ(joined, text);
}

TEST(Split, ACapReachedInsideACharacterWaitsForItsLastBytes) {
  // The pending bytes reach the cap exactly with the first byte of a three-byte character.
  EXPECT_EQ(run({"ab", "c\xE8", "\xB1\xA1" "d\n"}, 4), (std::vector<std::string>{"abc", "\xE8\xB1\xA1" "d"}));
}

TEST(Split, DecodingKeepsValidTextAndReplacesOverlongForms) {
  EXPECT_EQ(decode_utf8_lossy("Xin chào 象棋 \xF0\x9F\x98\x80"), "Xin chào 象棋 \xF0\x9F\x98\x80");
  EXPECT_EQ(decode_utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(decode_utf8_lossy("\xF4\x90\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace brenquist::pikafish
