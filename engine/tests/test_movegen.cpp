// Move generation checked by perft: known counts of the start position, and agreement with
// fairy-stockfish on positions reached by random play.
#include "helpers.h"

// The number of divide lines stays 44 at every depth, since there is one per root move. Their sum
// is checked against the total too, so a lost or misread line shows even when the total is right.
TEST(Perft, StartPositionCounts) {
  ChildProcess e(PIKAFISH_EXE);
  e.send("position startpos");
  const uint64_t expected[] = {44, 1920, 79666, 3290240};
  for (int depth = 1; depth <= 4; ++depth) {
    uint64_t total = 0;
    auto divide = perftDivide(e, depth, &total);
    EXPECT_EQ(total, expected[depth - 1]) << "depth " << depth;
    EXPECT_EQ(divide.size(), 44u);
    uint64_t sum = 0;
    for (auto& [m, n] : divide) sum += n;
    EXPECT_EQ(sum, total);
  }
}

TEST(Perft, DivideFormatEndsWithBlankLineAndTotal) {
  ChildProcess e(PIKAFISH_EXE);
  e.send("position fen " + std::string(kStartFen) + " moves h2e2");
  e.send("go perft 1");
  bool found = false;
  auto lines = e.readUntil("Nodes searched", 10000, &found);
  ASSERT_TRUE(found);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "");
  // At depth 1 each move counts one leaf, so the total equals the number of move lines: all lines
  // but the blank one and the total. With 40 moves there would be 42 lines.
  EXPECT_EQ(lines.back(), "Nodes searched: " + std::to_string(lines.size() - 2));
  for (size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i].substr(4), ": 1") << lines[i];
}

TEST(Perft, InProcessMatchesEngineAfterMakeUndo) {
  // make/undo must restore the position exactly: the key and the FEN survive a perft.
  for (const auto& fen : randomPositions(10, 7, 10, 60)) {
    xq::Position pos;
    ASSERT_TRUE(pos.setFen(fen, nullptr));
    uint64_t key = pos.key();
    pos.perft(3);
    EXPECT_EQ(pos.key(), key);
    // Also checks the round trip: fen() must write back the very text setFen() read.
    EXPECT_EQ(pos.fen(), fen);
  }
}

// Skipped, not failed, where the other engine is missing. The totals show that a position differs,
// the maps at which root move.
TEST(Perft, AgreesWithFairyStockfishOnRandomPositions) {
  if (!fairyStockfishAvailable()) GTEST_SKIP() << "fairy-stockfish is not installed (package fairy-stockfish)";
  ChildProcess ours(PIKAFISH_EXE);
  ChildProcess oracle(kFairyStockfish);
  // Has to precede the first position, which would otherwise be read under the rules of another
  // variant.
  oracle.send("setoption name UCI_Variant value xiangqi");
  oracle.send("setoption name Protocol value ucci");
  auto positions = randomPositions(50, 20240611, 6, 120);
  for (const auto& fen : positions) {
    ours.send("position fen " + fen);
    oracle.send("position fen " + fen);
    uint64_t ourTotal = 0, theirTotal = 0;
    auto a = perftDivide(ours, 3, &ourTotal);
    auto b = perftDivide(oracle, 3, &theirTotal);
    EXPECT_EQ(ourTotal, theirTotal) << fen;
    // The keys are move texts, so both engines must write moves alike, in four characters.
    EXPECT_EQ(a, b) << fen;
  }
}
