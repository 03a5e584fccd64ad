// The search finds forced mates, and the answers it gives are checked by brute force here; the rules
// of repetition as the game and the search apply them.
#include <fstream>
#include <nlohmann/json.hpp>

#include "helpers.h"
#include "search.h"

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

// Sends `go` to an engine whose position is set and reads its answer up to the best move.
SearchResult runGo(ChildProcess& e, const std::string& go) {
  e.send(go);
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

SearchResult searchFen(const std::string& fen, int depth) {
  ChildProcess e(PIKAFISH_EXE);
  e.send("position fen " + fen);
  return runGo(e, "go depth " + std::to_string(depth));
}

// The centipawn score of a search that must end in one ("cp N").
int cpScore(const SearchResult& r) {
  EXPECT_TRUE(startsWith(r.lastScore, "cp ")) << "score: " << r.lastScore << ", best move: " << r.bestmove;
  return startsWith(r.lastScore, "cp ") ? std::stoi(r.lastScore.substr(3)) : 0;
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

// The game cases shared with the interface's tests: the engine's verdict on the position reached last
// equals the interface's.
TEST(Rules, SharedRepetitionCasesAgreeWithTheInterface) {
  std::ifstream in(REPETITION_CASES);
  ASSERT_TRUE(in) << REPETITION_CASES;
  const auto table = nlohmann::json::parse(in);
  ASSERT_GE(table["cases"].size(), 10u);
  for (const auto& c : table["cases"]) {
    const std::string name = c["name"];
    xq::Position pos;
    ASSERT_TRUE(pos.setFen(c["fen"], nullptr)) << name;
    for (const auto& m : words(c["moves"])) ASSERT_TRUE(applyUci(pos, m)) << name << ": " << m;
    std::string verdict = "none";
    if (pos.rule60() >= 120) {
      verdict = "sixtyMove";
    } else {
      const xq::Repetition r = pos.repetitionVerdict();
      const bool redToMove = pos.sideToMove() == xq::RED;
      if (r == xq::Repetition::DRAW) verdict = "repetition";
      else if (r == xq::Repetition::WIN) verdict = redToMove ? "blackLoses" : "redLoses";
      else if (r == xq::Repetition::LOSS) verdict = redToMove ? "redLoses" : "blackLoses";
    }
    EXPECT_EQ(verdict, c["verdict"]) << name;
  }
}

// Inside the search a second occurrence already ends a line when its first lies below the root;
// a position from before the root needs its third occurrence, judged over the whole span.
TEST(Rules, SearchJudgesRepetitionsAsTheGameWill) {
  const std::string fen = "3k5/9/9/9/9/9/9/9/9/4K1R2 w - - 0 1";
  struct Case {
    std::string moves;
    int ply;  // plies below the root of the position reached last
    xq::Repetition want;
  };
  const std::vector<Case> cases = {
      // Red checked on every move since the first occurrence: black, to move, wins...
      {"g0g9 d9d8 g9g8 d8d9 g8g9", 5, xq::Repetition::WIN},
      // ...unless that occurrence is the root itself or lies before it (the game goes on).
      {"g0g9 d9d8 g9g8 d8d9 g8g9", 4, xq::Repetition::NONE},
      {"g0g9 d9d8 g9g8 d8d9 g8g9", 2, xq::Repetition::NONE},
      // The same for red to move, which loses.
      {"g0g9 d9d8 g9g8 d8d9 g8g9 d9d8", 5, xq::Repetition::LOSS},
      // A third occurrence ends the game wherever the earlier ones lie: red's quiet g9g7 in the first
      // cycle makes it a draw although the last cycle was all checks.
      {"g0g9 d9d8 g9g7 d8d9 g7g9 d9d8 g9g8 d8d9 g8g9", 1, xq::Repetition::DRAW},
      {"g0g9 d9d8 g9g7 d8d9 g7g9 d9d8 g9g8 d8d9 g8g9", 9, xq::Repetition::DRAW},
      {"g0g9 d9d8 g9g8 d8d9 g8g9 d9d8 g9g8 d8d9 g8g9", 1, xq::Repetition::WIN},
  };
  for (const auto& c : cases) {
    xq::Position pos;
    ASSERT_TRUE(pos.setFen(fen, nullptr));
    for (const auto& m : words(c.moves)) ASSERT_TRUE(applyUci(pos, m)) << m;
    EXPECT_EQ(int(pos.repetition(c.ply)), int(c.want)) << c.moves << " at ply " << c.ply;
  }
}

// Red: king, rook and a horse that keeps the black king off f7; black: king, two rooks that mate at
// once (i2i0) when red stops checking, and a horse and a pawn that shut the i-file. Red's rook checks
// from a9 and a8 while the black king steps between f9 and f8 (the e-file faces red's king).
static const char* kCheckingFen = "5k3/9/8n/7Np/9/9/9/8r/7r1/R3K4 w - - 0 1";

// Red may repeat its checks for a draw when it made a quiet move since the first of the three
// occurrences, and it takes that draw rather than be mated.
TEST(Search, RepeatsForADrawWhenTheSpanHoldsAQuietMove) {
  auto r = searchFen(std::string(kCheckingFen) + " moves a0a9 f9f8 a9a7 f8f9 a7a9 f9f8 a9a8 f8f9", 8);
  EXPECT_EQ(r.bestmove, "a8a9");
  EXPECT_EQ(r.lastScore, "cp 0");
}

// Black, checked, knows the rules' outcome: a win when red has checked with every move since the
// first occurrence (red must repeat a third time or be mated), a draw when red made a quiet move in
// that span.
TEST(Search, ScoresTheOpponentsPerpetualCheckAsTheRulesJudgeIt) {
  auto win = searchFen(std::string(kCheckingFen) + " moves a0a9 f9f8 a9a8 f8f9 a8a9", 8);
  EXPECT_EQ(win.bestmove, "f9f8");
  ASSERT_TRUE(startsWith(win.lastScore, "cp ")) << win.lastScore;
  EXPECT_GE(std::stoi(win.lastScore.substr(3)), 9000) << "red's perpetual check loses";
  auto draw = searchFen(std::string(kCheckingFen) + " moves a0a9 f9f8 a9a7 f8f9 a7a9", 8);
  EXPECT_EQ(draw.bestmove, "f9f8");
  EXPECT_EQ(draw.lastScore, "cp 0") << "red's quiet a9a7 lies in the span: repeating draws";
}

// Black, checked from a9, may block with its cannon (e7e9), which wins material but gives up the
// mating attack, or step the king to f8, after which red can only check on (a9a8, a8a9, …) until the
// third occurrence loses for red. A search that took the perpetual check for a draw would block; the
// rules make the king step the winning move.
TEST(Search, SteersTheCheckerIntoALostRepetition) {
  const std::string game = "5k3/9/4c3n/7Np/9/9/9/8r/7r1/R3K4 w - - 0 1 moves a0a9";
  auto r = searchFen(game, 8);
  EXPECT_EQ(r.bestmove, "f9f8");
  ASSERT_TRUE(startsWith(r.lastScore, "cp ")) << r.lastScore;
  EXPECT_GE(std::stoi(r.lastScore.substr(3)), 9000);
  // The block alone is worth much less: a material edge, no forced win.
  ChildProcess e(PIKAFISH_EXE);
  e.send("position fen " + game);
  auto block = runGo(e, "go depth 8 searchmoves e7e9");
  ASSERT_EQ(block.bestmove, "e7e9");
  EXPECT_LT(cpScore(block), 5000);
}

// From a game: black's advisor shuffles between f7 and e8, each time uncovering its cannon's check,
// and red's advisor blocks. f7e8 lets red's f2e1 make the third occurrence, lost for black, the side
// that checked on every move. The reply is a check evasion, which the quiescence search plays, so even
// a search of depth 1 must see it; a depth-1 search once chose f7e8 under time pressure.
TEST(Search, EvenTheShallowestSearchSeesAReplyThatRepeatsIntoALoss) {
  const std::string game = "3akc1R1/4a4/b8/4P4/1P4N1P/9/9/4B4/4AK3/2BA5 w - - 0 1 moves e6e7 e8f7 e1f2 f7e8 f2e1 e8f7 e1f2";
  ChildProcess e(PIKAFISH_EXE);
  e.send("position fen " + game);
  for (int depth : {1, 2}) {
    auto r = runGo(e, "go depth " + std::to_string(depth) + " searchmoves f7e8");
    ASSERT_EQ(r.bestmove, "f7e8") << "depth " << depth;
    EXPECT_LE(cpScore(r), -9000) << "depth " << depth;
  }
}

// Red, a cannon down, would like to draw by repeating its checks; a third occurrence after checks
// on every move loses, so it plays on in the worse position instead.
TEST(Search, AvoidsALostPerpetualCheckWhenAnotherMoveHolds) {
  const std::string fen = "5k3/9/9/7N1/8n/8c/9/9/7r1/R3K4 w - - 0 1";
  auto r = searchFen(fen + " moves a0a9 f9f8 a9a8 f8f9 a8a9 f9f8 a9a8 f8f9", 8);
  EXPECT_NE(r.bestmove, "a8a9");
  ASSERT_TRUE(startsWith(r.lastScore, "cp ")) << r.lastScore;
  EXPECT_GT(std::stoi(r.lastScore.substr(3)), -9000);
  // Held to the repetition, the engine reports the loss as a decisive score that is not a mate.
  ChildProcess e(PIKAFISH_EXE);
  e.send("position fen " + fen + " moves a0a9 f9f8 a9a8 f8f9 a8a9 f9f8 a9a8 f8f9");
  e.send("go depth 6 searchmoves a8a9");
  bool found = false;
  auto lines = e.readUntil("bestmove", 30000, &found);
  ASSERT_TRUE(found);
  ASSERT_GE(lines.size(), 2u);
  auto w = words(lines[lines.size() - 2]);
  auto sc = std::find(w.begin(), w.end(), "score");
  ASSERT_NE(sc, w.end());
  EXPECT_EQ(sc[1], "cp");
  EXPECT_LE(std::stoi(sc[2]), -9000);
}

// A perpetual-check verdict depends on the moves that led to a position, not on the position: the
// table keeps the move of such a node but no bound, so that the same position reached by another path
// is searched afresh; an entry that already holds a bound of its own keeps it. Ordinary scores and
// mates are stored as given.
TEST(Search, PerpetualVerdictsStayOutOfTheTable) {
  xq::TranspositionTable tt;
  ASSERT_EQ(tt.resize(1), 1u);
  const xq::Move move = xq::makeMove(0x33, 0x43), other = xq::makeMove(0x34, 0x44);
  struct Case {
    int score;
    bool kept;
  };
  const std::vector<Case> cases = {
      {xq::VALUE_PERPETUAL - 3, false},        {-(xq::VALUE_PERPETUAL - 7), false},
      {xq::VALUE_PERPETUAL - xq::MAX_PLY, false}, {-xq::VALUE_PERPETUAL, false},
      {120, true},  {-8500, true},  {xq::VALUE_MATE - 9, true},  {-(xq::VALUE_MATE - 4), true},
  };
  uint64_t key = 0x9E3779B97F4A7C15ull;
  for (const auto& c : cases) {
    key = key * 6364136223846793005ull + 1442695040888963407ull;
    bool found = true;
    xq::TTEntry* e = tt.probe(key, found);
    ASSERT_FALSE(found);
    tt.store(e, key, c.score, 40, 12, xq::BOUND_LOWER, move);
    e = tt.probe(key, found);
    ASSERT_TRUE(found) << c.score;
    EXPECT_EQ(e->move, move) << c.score;
    EXPECT_EQ(e->eval, 40) << c.score;
    EXPECT_EQ(e->genBound & 3, c.kept ? xq::BOUND_LOWER : xq::BOUND_NONE) << c.score;
    if (c.kept) EXPECT_EQ(e->score, c.score);
  }
  // A position whose entry holds a bound from a search without the repetition keeps it.
  key = key * 6364136223846793005ull + 1442695040888963407ull;
  bool found = false;
  xq::TTEntry* e = tt.probe(key, found);
  tt.store(e, key, 35, 40, 10, xq::BOUND_EXACT, move);
  tt.store(tt.probe(key, found), key, -(xq::VALUE_PERPETUAL - 5), 40, 14, xq::BOUND_UPPER, other);
  e = tt.probe(key, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(e->genBound & 3, xq::BOUND_EXACT);
  EXPECT_EQ(e->score, 35);
  EXPECT_EQ(e->depth, 10);
  EXPECT_EQ(e->move, other);
}
