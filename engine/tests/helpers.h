// Shared helpers of the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "position.h"
#include "process.h"

inline const char* kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
inline const char* kFairyStockfish = "/usr/games/fairy-stockfish";

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// rfind() limited to position 0 can match only at the start, so the rest of s is not scanned.
inline bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

inline std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

inline int countPrefix(const std::vector<std::string>& lines, const std::string& p) {
  int n = 0;
  for (const auto& l : lines) n += startsWith(l, p);
  return n;
}

// Positions reached by random legal play from the start position (never a finished game).
inline std::vector<std::string> randomPositions(int count, unsigned seed, int minPlies, int maxPlies) {
  // The standard fixes the sequence of mt19937, and plain % replaces the library-dependent
  // distributions, so a seed gives the same choices everywhere.
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  while (int(out.size()) < count) {
    xq::Position pos;
    pos.setFen(kStartFen, nullptr);
    // Both ends are included: 6 and 120 give 6 + rng() % 115. maxPlies must not be below minPlies.
    int plies = minPlies + int(rng() % unsigned(maxPlies - minPlies + 1));
    bool ok = true;
    for (int i = 0; i < plies; ++i) {
      xq::MoveList legal;
      pos.generateLegal(legal);
      if (legal.size == 0) {
        ok = false;
        break;
      }
      pos.makeMove(legal.moves[rng() % unsigned(legal.size)]);
    }
    // The loop checks before each move only; this also drops a game that its last move finished.
    // The outer loop then plays another, so count is still reached.
    xq::MoveList legal;
    pos.generateLegal(legal);
    if (ok && legal.size > 0) out.push_back(pos.fen());
  }
  return out;
}

// Runs "go perft depth" on a UCI-speaking process and returns move -> count, with the total.
inline std::map<std::string, uint64_t> perftDivide(ChildProcess& p, int depth, uint64_t* total) {
  p.send("go perft " + std::to_string(depth));
  bool found = false;
  auto lines = p.readUntil("Nodes searched", 60000, &found);
  std::map<std::string, uint64_t> out;
  *total = 0;
  for (const auto& l : lines) {
    auto colon = l.find(": ");
    if (startsWith(l, "Nodes searched")) *total = std::stoull(l.substr(colon + 2));
    else if (colon != std::string::npos && colon == 4) out[l.substr(0, 4)] = std::stoull(l.substr(colon + 2));
  }
  return out;
}

// True only if the file exists and this user may execute it.
inline bool fairyStockfishAvailable() { return access(kFairyStockfish, X_OK) == 0; }
