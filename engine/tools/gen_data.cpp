// Training positions for the evaluation network from our own self-play: each game opens with a
// few random legal moves, then both sides play the best move of a fixed-depth search with the
// hand-crafted evaluation. Every position searched is written with the search's score and the
// game's result. With an EvalFile that holds a network, the network evaluates instead (the second
// round: the network labels the positions of its own games).
//
//   xq_gen_data <output> [games=1000] [depth=7] [seed=1] [evalfile]
//
// Records of 50 bytes, appended to <output>:
//   45 bytes  the board, two squares a byte (low nibble first), square index rank * 9 + file,
//             each nibble a piece code (type 1-7, plus 8 for Black; 0 empty)
//   1 byte    flags: bit 0 Black to move, bit 1 the side to move is in check, bit 2 the best
//             move is a capture
//   2 bytes   the search score in centipawns from the side to move (signed, little-endian;
//             a mate is written as +-(20000 - moves))
//   1 byte    the game's result from the side to move (signed: 1 won, 0 drawn, -1 lost)
//   1 byte    the game ply, at most 255
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eval.h"
#include "position.h"
#include "search.h"

namespace {

const char* START_FEN = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

struct Record {
  uint8_t bytes[50];
};

struct Sample {
  Record rec;
  xq::Side mover;
};

int scoreFromInfo(const std::string& line, bool* ok) {
  std::istringstream in(line);
  std::string w;
  while (in >> w)
    if (w == "score") {
      std::string kind;
      int v = 0;
      in >> kind >> v;
      *ok = true;
      if (kind == "mate") return v > 0 ? 20000 - v : -20000 - v;
      return v;
    }
  *ok = false;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xq_gen_data <output> [games=1000] [depth=7] [seed=1] [evalfile]\n");
    return 2;
  }
  const std::string outPath = argv[1];
  const int games = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int depth = argc > 3 ? std::atoi(argv[3]) : 7;
  const unsigned seed = argc > 4 ? unsigned(std::atoi(argv[4])) : 1u;
  std::FILE* out = std::fopen(outPath.c_str(), "ab");
  if (!out) {
    std::fprintf(stderr, "cannot open %s\n", outPath.c_str());
    return 1;
  }
  std::mt19937 rng(seed);
  xq::Evaluator eval;
  if (argc > 5) {
    xq::EvalFile file;
    std::string error;
    if (!xq::readEvalFile(argv[5], &file, &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[5], error.c_str());
      return 1;
    }
    eval.set(file.params);
    eval.setNetwork(file.network);
    std::printf("evaluation: %s\n", file.network ? file.network->description.c_str() : "hand-tuned");
  }
  xq::Searcher searcher;
  searcher.setEvaluator(&eval);
  searcher.setHash(16);
  int lastScore = 0;
  std::string lastBest;
  searcher.setOutput([&](const std::string& line) {
    if (line.rfind("info depth", 0) == 0) {
      bool ok = false;
      int s = scoreFromInfo(line, &ok);
      if (ok) lastScore = s;
    } else if (line.rfind("bestmove ", 0) == 0) {
      lastBest = line.substr(9);
    }
  });
  long long written = 0;
  int wins = 0, draws = 0, losses = 0;  // from Red's view
  for (int g = 0; g < games; ++g) {
    searcher.newGame();
    xq::Position pos;
    pos.setEvaluator(&eval);
    pos.setFen(START_FEN, nullptr);
    // Random opening plies, 2 to 9, so that games start from many different spots.
    const int randomPlies = 2 + int(rng() % 8);
    bool broken = false;
    for (int i = 0; i < randomPlies && !broken; ++i) {
      xq::MoveList legal;
      pos.generateLegal(legal);
      if (legal.size == 0) broken = true;
      else pos.makeMove(legal.moves[rng() % unsigned(legal.size)]);
    }
    if (broken) continue;
    std::vector<Sample> samples;
    int result = 0;  // from Red's view
    int decisiveRun = 0;
    for (int ply = randomPlies;; ++ply) {
      xq::MoveList legal;
      pos.generateLegal(legal);
      if (legal.size == 0) {
        result = pos.sideToMove() == xq::RED ? -1 : 1;
        break;
      }
      if (pos.rule60() >= 120 || ply >= 400) break;
      const xq::Repetition rep = pos.repetitionVerdict();
      if (rep == xq::Repetition::DRAW) break;
      if (rep != xq::Repetition::NONE) {
        result = (pos.sideToMove() == xq::RED) == (rep == xq::Repetition::WIN) ? 1 : -1;
        break;
      }
      xq::Limits limits;
      limits.depth = depth;
      lastBest.clear();
      searcher.start(pos, limits);
      searcher.wait();
      xq::Move best = xq::NO_MOVE;
      for (xq::Move m : legal)
        if (xq::moveToUci(m) == lastBest) best = m;
      if (best == xq::NO_MOVE) break;
      Sample s{};
      for (int i = 0; i < 90; ++i) {
        const xq::Piece p = pos.at(xq::fromSq90(i));
        s.rec.bytes[i / 2] |= uint8_t((p & 15) << (4 * (i & 1)));
      }
      s.rec.bytes[45] = uint8_t((pos.sideToMove() == xq::BLACK) | (pos.inCheck() << 1) | ((pos.at(xq::toOf(best)) != xq::EMPTY) << 2));
      const int16_t sc = int16_t(std::max(-20000, std::min(20000, lastScore)));
      s.rec.bytes[46] = uint8_t(uint16_t(sc) & 0xFF);
      s.rec.bytes[47] = uint8_t(uint16_t(sc) >> 8);
      s.rec.bytes[49] = uint8_t(std::min(ply, 255));
      s.mover = pos.sideToMove();
      samples.push_back(s);
      // A game whose score stays decisive for eight plies is over: it is scored for the side ahead.
      const int redScore = pos.sideToMove() == xq::RED ? lastScore : -lastScore;
      const int sign = std::abs(lastScore) >= 2500 ? (redScore > 0 ? 1 : -1) : 0;
      decisiveRun = sign == 0 ? 0 : decisiveRun * sign > 0 ? decisiveRun + sign : sign;
      if (std::abs(decisiveRun) >= 8) {
        result = decisiveRun > 0 ? 1 : -1;
        break;
      }
      pos.makeMove(best);
    }
    wins += result > 0;
    draws += result == 0;
    losses += result < 0;
    for (Sample& s : samples) {
      s.rec.bytes[48] = uint8_t(int8_t(s.mover == xq::RED ? result : -result));
      std::fwrite(s.rec.bytes, 1, sizeof s.rec.bytes, out);
    }
    written += static_cast<long long>(samples.size());
    std::fflush(out);
    if ((g + 1) % 50 == 0) {
      std::printf("%d games, %lld positions, Red +%d =%d -%d\n", g + 1, written, wins, draws, losses);
      std::fflush(stdout);
    }
  }
  std::fclose(out);
  std::printf("%lld positions, Red +%d =%d -%d\n", written, wins, draws, losses);
  return 0;
}
