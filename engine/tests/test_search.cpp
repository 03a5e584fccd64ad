// The search finds forced mates, and the answers it gives are checked by brute force here.
#include "helpers.h"

namespace {

bool applyUci(xq::Position& pos, const std::string& uci) {
  xq::MoveList legal;
  pos.generateLegal(legal);
  for (xq::Move m : legal)
    if (xq::moveToUci(m) == uci) {
      pos.makeMove(m);
      return true;
    }
  return false;
}

bool isMated(xq::Position& pos) {
  xq::MoveList legal;
  pos.generateLegal(legal);
  return legal.size == 0;
}

// Whether the side to move mates in one.
bool hasMateInOne(xq::Position& pos) {
  xq::MoveList legal;
  pos.generateLegal(legal);
  for (xq::Move m : legal) {
    pos.makeMove(m);
    bool mate = isMated(pos);
    pos.undoMove();
    if (mate) return true;
  }
  return false;
}

struct SearchResult {
  std::string bestmove;
  std::string lastScore;
  int lastDepth = -1;  // of the last "info depth" line
};

SearchResult searchFen(const std::string& fen, int depth) {
  ChildProcess e(PIKAFISH_EXE);
  e.send("position fen " + fen);
  e.send("go depth " + std::to_string(depth));
  bool found = false;
  auto lines = e.readUntil("bestmove", 60000, &found);
  SearchResult r;
  for (const auto& l : lines) {
    auto w = words(l);
    if (startsWith(l, "bestmove")) r.bestmove = w[1];
    if (startsWith(l, "info depth ")) r.lastDepth = std::stoi(w[2]);
    auto sc = std::find(w.begin(), w.end(), "score");
    if (sc != w.end() && sc + 2 < w.end()) r.lastScore = sc[1] + " " + sc[2];
  }
  return r;
}

}  // namespace

TEST(Search, FindsMateInOne) {
  const std::vector<std::string> fens = {
      "4k4/R8/9/9/9/9/9/9/9/1R1K5 w - - 0 1",                 // rook to the back rank
      "4k4/8R/9/9/9/9/9/9/9/5K1R1 w - - 0 1",                 // the mirror image
      "4k4/4a4/3P5/9/9/9/9/9/9/5K3 b - - 0 1",                // nothing to mate: control case
  };
  for (size_t i = 0; i < fens.size(); ++i) {
    xq::Position pos;
    ASSERT_TRUE(pos.setFen(fens[i], nullptr));
    bool mateExists = hasMateInOne(pos);
    auto r = searchFen(fens[i], 6);
    xq::Position after;
    after.setFen(fens[i], nullptr);
    ASSERT_TRUE(applyUci(after, r.bestmove)) << fens[i] << " " << r.bestmove;
    if (mateExists) {
      EXPECT_TRUE(isMated(after)) << fens[i] << " played " << r.bestmove;
      EXPECT_EQ(r.lastScore, "mate 1") << fens[i];
      // A found mate does not cut the search short: the coach and the review read the depth.
      EXPECT_EQ(r.lastDepth, 6) << fens[i];
    } else {
      EXPECT_NE(r.lastScore, "mate 1") << fens[i];
    }
  }
}

TEST(Search, FindsMateInTwo) {
  const std::vector<std::string> fens = {
      "4k4/9/9/9/9/9/9/9/9/RR1K5 w - - 0 1",
      "4k4/9/9/9/9/9/9/9/9/5K1RR w - - 0 1",
  };
  for (const auto& fen : fens) {
    xq::Position pos;
    ASSERT_TRUE(pos.setFen(fen, nullptr));
    ASSERT_FALSE(hasMateInOne(pos)) << fen;
    auto r = searchFen(fen, 8);
    EXPECT_EQ(r.lastScore, "mate 2") << fen;
    EXPECT_EQ(r.lastDepth, 8) << fen;
    // Every reply to the engine's move allows a mate in one.
    ASSERT_TRUE(applyUci(pos, r.bestmove)) << r.bestmove;
    xq::MoveList replies;
    pos.generateLegal(replies);
    for (xq::Move m : replies) {
      pos.makeMove(m);
      EXPECT_TRUE(hasMateInOne(pos)) << fen << " " << r.bestmove << " " << xq::moveToUci(m);
      pos.undoMove();
    }
  }
}

TEST(Search, BeingMatedIsReportedAsNegativeMate) {
  // Black to move can only delay: the score is a mate against the side to move.
  auto r = searchFen("4k4/R8/9/9/9/9/9/9/9/1R1K5 b - - 0 1", 8);
  ASSERT_FALSE(r.bestmove.empty());
  EXPECT_TRUE(startsWith(r.lastScore, "mate -")) << r.lastScore;
}

TEST(Search, PerpetualCheckIsLostByTheCheckingSide) {
  xq::Position pos;
  // Red's rook checks from e8 and f8 alternately while the king shuffles: after the cycle the
  // checker is the perpetual side.
  ASSERT_TRUE(pos.setFen("3k5/9/9/9/9/9/9/9/9/4K1R2 w - - 0 1", nullptr));
  ASSERT_TRUE(applyUci(pos, "g0g9"));  // check along rank 9
  ASSERT_TRUE(applyUci(pos, "d9d8"));
  ASSERT_TRUE(applyUci(pos, "g9g8"));  // check along rank 8
  ASSERT_TRUE(applyUci(pos, "d8d9"));
  ASSERT_TRUE(applyUci(pos, "g8g9"));  // check again: the position after g0g9 repeats
  EXPECT_EQ(pos.repetition(100), 2) << "black, to move, wins by red's perpetual check";
  ASSERT_TRUE(applyUci(pos, "d9d8"));
  EXPECT_EQ(pos.repetition(100), 3) << "red, to move, loses by its perpetual check";
}

TEST(Search, AvoidsRepeatingAPerpetualCheck) {
  // Red has checked on every move since the position after g0g9; g8g9 would repeat it, which
  // loses for the checking side, while red has plenty of other moves.
  ChildProcess e(PIKAFISH_EXE);
  e.send("position fen 3k5/9/9/9/9/9/9/9/9/4K1R2 w - - 0 1 moves g0g9 d9d8 g9g8 d8d9");
  e.send("go depth 6 searchmoves g8g9 g8g7 g8g6");
  bool found = false;
  auto lines = e.readUntil("bestmove", 30000, &found);
  ASSERT_TRUE(found);
  EXPECT_NE(words(lines.back())[1], "g8g9");
  // Forced to repeat, the engine reports the loss as a decisive score that is not a mate.
  e.send("go depth 6 searchmoves g8g9");
  lines = e.readUntil("bestmove", 30000, &found);
  ASSERT_TRUE(found);
  ASSERT_GE(lines.size(), 2u);
  auto w = words(lines[lines.size() - 2]);
  auto sc = std::find(w.begin(), w.end(), "score");
  ASSERT_NE(sc, w.end());
  EXPECT_EQ(sc[1], "cp");
  EXPECT_LE(std::stoi(sc[2]), -9000);
}
