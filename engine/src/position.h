// Board representation, FEN, move generation and make/unmake for xiangqi.
//
// The board is a 16 x 16 mailbox: rank r (0 = Red's back rank) and file c (0 = file "a") sit at
// square (r + 3) * 16 + (c + 3); every other cell holds OFFBOARD, so rays and jumps stop by
// themselves without bounds checks.
#pragma once

#include <atomic>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xq {

enum Side : int { RED = 0, BLACK = 1 };
inline constexpr Side operator~(Side s) { return Side(s ^ 1); }

enum PieceType : int { NO_TYPE = 0, KING = 1, ADVISOR = 2, ELEPHANT = 3, HORSE = 4, ROOK = 5, CANNON = 6, PAWN = 7 };

// A piece: type in bits 0-2, side in bit 3. 0 is an empty square; OFFBOARD marks the frame.
using Piece = uint8_t;
inline constexpr Piece EMPTY = 0;
inline constexpr Piece OFFBOARD = 0x20;
inline constexpr Piece makePiece(Side s, PieceType t) { return Piece(t | (s << 3)); }
inline constexpr PieceType typeOf(Piece p) { return PieceType(p & 7); }
inline constexpr Side sideOf(Piece p) { return Side((p >> 3) & 1); }
inline constexpr bool isPiece(Piece p) { return p != EMPTY && p != OFFBOARD; }

inline constexpr int sq(int file, int rank) { return (rank + 3) * 16 + file + 3; }
inline constexpr int fileOf(int s) { return (s & 15) - 3; }
inline constexpr int rankOf(int s) { return (s >> 4) - 3; }
inline constexpr int sq90(int s) { return rankOf(s) * 9 + fileOf(s); }
inline constexpr int fromSq90(int i) { return sq(i % 9, i / 9); }
// The same square seen from the other side (rank mirrored).
inline constexpr int flipRank(int s) { return sq(fileOf(s), 9 - rankOf(s)); }

// A move: from in the low byte, to in the high byte; 0 is no move.
using Move = uint16_t;
inline constexpr Move NO_MOVE = 0;
inline constexpr Move makeMove(int from, int to) { return Move(from | (to << 8)); }
inline constexpr int fromOf(Move m) { return m & 0xFF; }
inline constexpr int toOf(Move m) { return m >> 8; }

std::string moveToUci(Move m);
std::string squareName(int s);

inline constexpr int MAX_MOVES = 128;
struct MoveList {
  Move moves[MAX_MOVES];
  int size = 0;
  void push(Move m) { moves[size++] = m; }
  Move* begin() { return moves; }
  Move* end() { return moves + size; }
  const Move* begin() const { return moves; }
  const Move* end() const { return moves + size; }
};

// Tables shared by every position; filled once by initTables().
struct Tables {
  bool onBoard[256];
  bool inPalace[2][256];
  bool ownHalf[2][256];  // the side's own half of the board (before the river)
  uint64_t zobrist[16][256];
  uint64_t sideKey;
};
extern Tables T;
void initTables();

inline constexpr int FORWARD[2] = {16, -16};
inline constexpr int ORTHO[4] = {1, -1, 16, -16};
inline constexpr int DIAG[4] = {17, 15, -15, -17};
inline constexpr int HORSE_OFFSETS[8] = {33, 31, -31, -33, 18, 14, -14, -18};
// The leg a horse needs free for each offset above, counted from the horse.
inline constexpr int HORSE_LEGS[8] = {16, 16, -16, -16, 1, -1, 1, -1};
// The leg square for a horse attacking a target, counted from the target, for each offset of the
// horse seen from the target.
inline constexpr int HORSE_ATTACK_LEGS[8] = {17, 15, -15, -17, 17, 15, -15, -17};

struct StateInfo {
  uint64_t key;
  Piece captured;
  int rule60;      // plies since the last capture
  bool checked;    // the side to move in this position is in check
  Move move;       // the move that led here
  Piece moved = EMPTY;  // the piece that made it
  int reversible = 0;   // plies since the last capture or null move: how far back this position may recur
};

// How a repetition ends the game, for the side to move.
enum class Repetition { NONE, DRAW, WIN, LOSS };

class Evaluator;

class Position {
 public:
  Position();
  // Reads a FEN; on failure returns false with a reason. The position is then undefined.
  bool setFen(const std::string& fen, std::string* error);
  std::string fen() const;
  // Checks that the position can be searched (kings present, piece counts, kings not facing, the
  // side not to move not in check). Returns an empty string when it can.
  std::string validate() const;

  Side sideToMove() const { return stm_; }
  Piece at(int s) const { return board_[s]; }
  int kingSquare(Side s) const { return king_[s]; }
  uint64_t key() const { return st().key; }
  int rule60() const { return st().rule60; }
  bool inCheck() const { return st().checked; }
  int gamePly() const { return int(states_.size()) - 1; }
  const StateInfo& state(int back) const { return states_[states_.size() - 1 - back]; }
  int pieceCount(Side s, PieceType t) const { return count_[s][t]; }
  // The squares of a side's pieces of one type (pieceCount of them).
  const uint8_t* squares(Side s, PieceType t) const { return list_[s][t]; }

  // Pseudo-legal generation (king safety is checked after the move).
  void generate(MoveList& list) const;
  void generateCaptures(MoveList& list) const;
  void generateLegal(MoveList& list);
  bool isPseudoLegal(Move m) const;
  bool isLegalAfterMake() const { return !attacked(king_[~stm_], stm_); }

  // Whether square s is attacked by a piece of side by (king facing included as an attack on a
  // king square when the square holds the other king).
  bool attacked(int s, Side by) const;
  bool kingsFacing() const;

  void makeMove(Move m);
  void undoMove();
  void makeNull();
  void undoNull();
  // Makes m and returns false (undoing it) when it leaves the mover's king attacked.
  bool makeLegal(Move m) {
    const bool needTest = st().checked || mayExposeKing(m);
    makeMove(m);
    if (needTest && attacked(king_[~stm_], stm_)) { undoMove(); return false; }
    return true;
  }
  // Whether a move of a side not in check could leave its king attacked: a king move, or a
  // piece leaving or entering the king's file or rank (rook lines, cannon screens, facing
  // kings), or leaving a square next to the king diagonally (a horse's leg).
  bool mayExposeKing(Move m) const {
    const int k = king_[stm_], from = fromOf(m), to = toOf(m);
    if (from == k) return true;
    if (fileOf(from) == fileOf(k) || rankOf(from) == rankOf(k)) return true;
    if (fileOf(to) == fileOf(k) || rankOf(to) == rankOf(k)) return true;
    const int d = from - k;
    return d == 17 || d == 15 || d == -15 || d == -17;
  }
  bool givesCheck() const { return st().checked; }

  // Incremental evaluation terms (Red's view): middlegame and endgame piece-square sums.
  int psqMg() const { return mg_; }
  int psqEg() const { return eg_; }
  void setEvaluator(const Evaluator* e);

  // The rules' verdict on the position reached last: NONE unless it occurs for the third time; then
  // the plies since its third-last occurrence are judged: the side that gave check with every one of
  // its moves there while the other did not loses (WIN when that is the opponent), otherwise a draw.
  Repetition repetitionVerdict() const;
  // The same verdict as the search uses it, `ply` plies below its root: also a second occurrence whose
  // first lies inside the search (after the root) ends the line, judged over that cycle, since the
  // side that gains by repeating it can do so. A recurrence of a position from before the root needs
  // its third occurrence, as in the game.
  Repetition repetition(int ply) const;

  // Leaf count to the given depth; when `stop` becomes true the count ends early (and is partial).
  uint64_t perft(int depth, const std::atomic<bool>* stop = nullptr);

 private:
  const StateInfo& st() const { return states_.back(); }
  // Plies back to the nearest earlier occurrence of the position reached last and to the one before
  // (0 when there is none).
  void earlierOccurrences(int* nearest, int* second) const;
  Repetition judgeSpan(int back) const;
  void put(int s, Piece p);
  void remove(int s);
  void recomputeKey();

  std::array<Piece, 256> board_;
  Side stm_ = RED;
  int king_[2] = {0, 0};
  int count_[2][8] = {};
  uint8_t list_[2][8][16] = {};
  uint8_t index_[256] = {};
  int mg_ = 0, eg_ = 0;
  const Evaluator* eval_ = nullptr;
  std::vector<StateInfo> states_;
};

}  // namespace xq
