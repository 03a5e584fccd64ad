// The content's figures over an authored folder and over the built (enciphered) one.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "bars.h"

namespace brenquist::content {
namespace {

namespace fs = std::filesystem;

struct Tmp {
  fs::path path = fs::temp_directory_path() / ("brenquist-bars-" + std::to_string(std::random_device{}()));
  Tmp() { fs::create_directories(path); }
  ~Tmp() { fs::remove_all(path); }
};

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string item(const std::string& fen) { return R"({"id":1,"initialFen":")" + fen + R"("})"; }

TEST(ContentBars, CountsGamesItemsAndPuzzlePositionsSharedAcrossBooks) {
  Tmp tmp;
  const fs::path src = tmp.path / "src";
  const std::string a = "4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1";
  const std::string b = "4k4/9/9/9/9/9/9/9/4C4/4K4 w - - 0 1";
  write(src / "data/voded/thuan-phao/s01/bai-001.json", "{}");
  write(src / "data/voded/thuan-phao/s02/bai-010.json", "{}");
  write(src / "data/voded/thuan-phao/comments.en.json", "{}");  // not an item
  write(src / "data/quat-trung-bi/quyen-1/cuc-01.json", "{}");
  // position a in two books (counted once however often), b twice in one book, a with the other side to move
  write(src / "data/sat-pha/lien-tuong-sat/bai-001.json", item(a));
  write(src / "data/sat-pha/qi-zi-gong-sha/bai-001.json", item("4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 3 9"));
  write(src / "data/sat-pha/sha-zhao-da-quan/bai-001.json", item(a));
  write(src / "data/sat-pha/sha-zhao-da-quan/bai-002.json", item(b));
  write(src / "data/sat-pha/sha-zhao-da-quan/bai-003.json", item(b));
  write(src / "data/sat-pha/lien-tuong-sat/bai-002.json", item("4k4/9/9/9/9/9/9/9/4R4/4K4 b - - 0 1"));
  const Bars authored = count_bars(src, build_key());
  EXPECT_EQ(authored.voded_games, 2u);
  EXPECT_EQ(authored.book_items, 7u);
  EXPECT_EQ(authored.duplicate_puzzles, 1u);

  // the same figures over the built folder, whose items are enciphered
  build_folder(src, tmp.path / "out", build_key());
  const Bars built = count_bars(tmp.path / "out", build_key());
  EXPECT_EQ(built.voded_games, 2u);
  EXPECT_EQ(built.book_items, 7u);
  EXPECT_EQ(built.duplicate_puzzles, 1u);
  EXPECT_EQ(count_bars(tmp.path / "none", build_key()).book_items, 0u);
}

TEST(ContentBars, CountsAPuzzleStartInsideAnotherBooksSolution) {
  Tmp tmp;
  // Red's rook a0-a8 (check), Black's king e9-d9: the second book starts where the first one's line arrives
  // after two half-moves, inside a fork before Black's reply.
  const std::string start = "4k4/9/9/9/9/9/9/9/9/R3K4 w - - 0 1";
  const std::string inside = "3k5/R8/9/9/9/9/9/9/9/4K4 w - - 0 1";
  const std::string line = R"({"id":1,"initialFen":")" + start + R"(","mainline":{"moves":[{"step":1,"red":"X9.8","redFromTo":[[0,0],[0,8]],"black":"Tg5.1","blackFromTo":[[4,9],[4,8]],"footnotes":["1"]}],"footnotes":[{"id":"1","atStep":1,"side":"black","variants":[{"label":"1","moves":[{"step":1,"red":null,"black":"Tg5-6","blackFromTo":[[4,9],[3,9]]}]}]}]}})";
  write(tmp.path / "data/sat-pha/lien-tuong-sat/bai-001.json", line);
  write(tmp.path / "data/sat-pha/sha-zhao-da-quan/bai-001.json", item(inside));
  EXPECT_EQ(count_bars(tmp.path, build_key()).duplicate_puzzles, 1u);
  // the same position in a book that is not a puzzle book does not count
  fs::remove_all(tmp.path / "data/sat-pha/sha-zhao-da-quan");
  write(tmp.path / "data/shi-yong-can-ju-3/bai-001.json", item(inside));
  EXPECT_EQ(count_bars(tmp.path, build_key()).duplicate_puzzles, 0u);
}

}  // namespace
}  // namespace brenquist::content
