#include "position.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "eval.h"

namespace xq {

Tables T;

std::string squareName(int s) {
  std::string r;
  r += char('a' + fileOf(s));
  r += char('0' + rankOf(s));
  return r;
}

std::string moveToUci(Move m) {
  if (m == NO_MOVE) return "(none)";
  return squareName(fromOf(m)) + squareName(toOf(m));
}

void initTables() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int s = 0; s < 256; ++s) {
    T.onBoard[s] = false;
    T.inPalace[0][s] = T.inPalace[1][s] = false;
    T.ownHalf[0][s] = T.ownHalf[1][s] = false;
  }
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 9; ++c) {
      int s = sq(c, r);
      T.onBoard[s] = true;
      T.ownHalf[RED][s] = r <= 4;
      T.ownHalf[BLACK][s] = r >= 5;
      if (c >= 3 && c <= 5) {
        T.inPalace[RED][s] = r <= 2;
        T.inPalace[BLACK][s] = r >= 7;
      }
    }
  // A fixed generator keeps keys identical from run to run.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&x]() {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x * 2685821657736338717ull;
  };
  for (int p = 0; p < 16; ++p)
    for (int s = 0; s < 256; ++s) T.zobrist[p][s] = next();
  T.sideKey = next();
}

Position::Position() {
  initTables();
  board_.fill(OFFBOARD);
  for (int s = 0; s < 256; ++s)
    if (T.onBoard[s]) board_[s] = EMPTY;
  states_.reserve(1024);
  states_.push_back(StateInfo{0, EMPTY, 0, false, NO_MOVE});
}

void Position::setEvaluator(const Evaluator* e) {
  eval_ = e;
  mg_ = eg_ = 0;
  if (!eval_) return;
  for (int s = 0; s < 256; ++s)
    if (isPiece(board_[s])) {
      mg_ += eval_->mg[board_[s]][s];
      eg_ += eval_->eg[board_[s]][s];
    }
}

void Position::put(int s, Piece p) {
  board_[s] = p;
  int& n = count_[sideOf(p)][typeOf(p)];
  if (n < 16) {
    index_[s] = uint8_t(n);
    list_[sideOf(p)][typeOf(p)][n] = uint8_t(s);
  }
  ++n;
  if (typeOf(p) == KING) king_[sideOf(p)] = s;
  if (eval_) {
    mg_ += eval_->mg[p][s];
    eg_ += eval_->eg[p][s];
  }
}

void Position::remove(int s) {
  Piece p = board_[s];
  board_[s] = EMPTY;
  int& n = count_[sideOf(p)][typeOf(p)];
  --n;
  if (n < 16) {
    uint8_t last = list_[sideOf(p)][typeOf(p)][n];
    list_[sideOf(p)][typeOf(p)][index_[s]] = last;
    index_[last] = index_[s];
  }
  if (eval_) {
    mg_ -= eval_->mg[p][s];
    eg_ -= eval_->eg[p][s];
  }
}

static int pieceFromChar(char ch) {
  switch (std::tolower(static_cast<unsigned char>(ch))) {
    case 'k': return KING;
    case 'a': return ADVISOR;
    case 'b': case 'e': return ELEPHANT;
    case 'n': case 'h': return HORSE;
    case 'r': return ROOK;
    case 'c': return CANNON;
    case 'p': return PAWN;
    default: return NO_TYPE;
  }
}

bool Position::setFen(const std::string& fen, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::istringstream in(fen);
  std::string placement, side;
  in >> placement >> side;
  if (placement.empty()) return fail("empty FEN");
  board_.fill(OFFBOARD);
  for (int s = 0; s < 256; ++s)
    if (T.onBoard[s]) board_[s] = EMPTY;
  for (auto& c : count_)
    for (int& n : c) n = 0;
  king_[0] = king_[1] = 0;
  mg_ = eg_ = 0;
  int rank = 9, file = 0;
  for (char ch : placement) {
    if (ch == '/') {
      if (file != 9) return fail("FEN rank " + std::to_string(10 - rank) + " does not have 9 files");
      if (--rank < 0) return fail("FEN has more than 10 ranks");
      file = 0;
    } else if (ch >= '1' && ch <= '9') {
      file += ch - '0';
      if (file > 9) return fail("FEN rank " + std::to_string(10 - rank) + " is too long");
    } else {
      int t = pieceFromChar(ch);
      if (t == NO_TYPE) return fail(std::string("FEN has an unknown piece letter '") + ch + "'");
      if (file > 8) return fail("FEN rank " + std::to_string(10 - rank) + " is too long");
      Side s = std::isupper(static_cast<unsigned char>(ch)) ? RED : BLACK;
      put(sq(file, rank), makePiece(s, PieceType(t)));
      ++file;
    }
  }
  if (rank != 0 || file != 9) return fail("FEN does not have 10 ranks of 9 files");
  if (side == "w" || side == "r" || side.empty()) stm_ = RED;
  else if (side == "b") stm_ = BLACK;
  else return fail("FEN side to move '" + side + "' is neither w nor b");
  states_.clear();
  states_.push_back(StateInfo{0, EMPTY, 0, false, NO_MOVE});
  recomputeKey();
  if (count_[RED][KING] == 1 && count_[BLACK][KING] == 1) states_.back().checked = attacked(king_[stm_], ~stm_);
  if (eval_) setEvaluator(eval_);
  return true;
}

void Position::recomputeKey() {
  uint64_t k = 0;
  for (int s = 0; s < 256; ++s)
    if (isPiece(board_[s])) k ^= T.zobrist[board_[s]][s];
  if (stm_ == BLACK) k ^= T.sideKey;
  states_.back().key = k;
}

std::string Position::fen() const {
  static const char letters[] = " kabnrcp";
  std::string out;
  for (int r = 9; r >= 0; --r) {
    int empty = 0;
    for (int c = 0; c < 9; ++c) {
      Piece p = board_[sq(c, r)];
      if (p == EMPTY) { ++empty; continue; }
      if (empty) { out += char('0' + empty); empty = 0; }
      char ch = letters[typeOf(p)];
      out += sideOf(p) == RED ? char(std::toupper(static_cast<unsigned char>(ch))) : ch;
    }
    if (empty) out += char('0' + empty);
    if (r) out += '/';
  }
  out += stm_ == RED ? " w" : " b";
  out += " - - 0 1";
  return out;
}

std::string Position::validate() const {
  static const int maxCount[8] = {0, 1, 2, 2, 2, 2, 2, 5};
  static const char* names[8] = {"", "king", "advisor", "elephant", "horse", "rook", "cannon", "pawn"};
  for (int s = 0; s < 2; ++s) {
    const char* side = s == RED ? "red" : "black";
    if (count_[s][KING] == 0) return std::string("missing ") + side + " king";
    for (int t = KING; t <= PAWN; ++t)
      if (count_[s][t] > maxCount[t]) return std::string("too many ") + side + " " + names[t] + "s";
    if (!T.inPalace[s][king_[s]]) return std::string(side) + " king outside its palace";
  }
  if (kingsFacing()) return "kings facing each other";
  if (attacked(king_[~stm_], stm_)) return "the side not to move is in check";
  return "";
}

bool Position::kingsFacing() const {
  int r = king_[RED], b = king_[BLACK];
  if (fileOf(r) != fileOf(b)) return false;
  for (int s = r + 16; s != b; s += 16)
    if (board_[s] != EMPTY) return false;
  return true;
}

bool Position::attacked(int s, Side by) const {
  const Piece rook = makePiece(by, ROOK), cannon = makePiece(by, CANNON), horse = makePiece(by, HORSE),
              pawn = makePiece(by, PAWN), king = makePiece(by, KING);
  // Rooks, cannons and the facing king along the four lines.
  for (int d : ORTHO) {
    int t = s + d;
    while (board_[t] == EMPTY) t += d;
    Piece p = board_[t];
    if (p == OFFBOARD) continue;
    if (p == rook) return true;
    if (p == king && (d == 16 || d == -16) && board_[s] == makePiece(~by, KING)) return true;
    t += d;
    while (board_[t] == EMPTY) t += d;
    if (board_[t] == cannon) return true;
  }
  // Horses, whose leg next to the target must be free.
  for (int i = 0; i < 8; ++i)
    if (board_[s + HORSE_OFFSETS[i]] == horse && board_[s + HORSE_ATTACK_LEGS[i]] == EMPTY) return true;
  // Pawns: from behind (seen from the pawn's side), and from the sides once across the river.
  if (board_[s - FORWARD[by]] == pawn) return true;
  if (!T.ownHalf[by][s]) {
    if (board_[s + 1] == pawn || board_[s - 1] == pawn) return true;
  }
  // Kings, advisors and elephants only reach squares of their own half.
  if (T.ownHalf[by][s]) {
    for (int d : ORTHO)
      if (board_[s + d] == king && T.inPalace[by][s]) return true;
    const Piece advisor = makePiece(by, ADVISOR), elephant = makePiece(by, ELEPHANT);
    for (int d : DIAG) {
      if (board_[s + d] == advisor && T.inPalace[by][s]) return true;
      if (board_[s + 2 * d] == elephant && board_[s + d] == EMPTY) return true;
    }
  }
  return false;
}

template <bool CapturesOnly>
static inline void addIf(MoveList& list, int from, int to, Piece target, Side us) {
  if (target == EMPTY) {
    if (!CapturesOnly) list.push(makeMove(from, to));
  } else if (target != OFFBOARD && sideOf(target) != us) {
    list.push(makeMove(from, to));
  }
}

template <bool CapturesOnly>
static void generateAll(const std::array<Piece, 256>& b, Side us, const uint8_t (*lists)[16], const int* counts, MoveList& list) {
  // Rooks, cannons and horses first: their moves matter most for move ordering ties.
  for (int i = 0; i < counts[ROOK]; ++i) {
    const int from = lists[ROOK][i];
    for (int d : ORTHO) {
      int to = from + d;
      while (b[to] == EMPTY) {
        if (!CapturesOnly) list.push(makeMove(from, to));
        to += d;
      }
      if (b[to] != OFFBOARD && sideOf(b[to]) != us) list.push(makeMove(from, to));
    }
  }
  for (int i = 0; i < counts[CANNON]; ++i) {
    const int from = lists[CANNON][i];
    for (int d : ORTHO) {
      int to = from + d;
      while (b[to] == EMPTY) {
        if (!CapturesOnly) list.push(makeMove(from, to));
        to += d;
      }
      if (b[to] == OFFBOARD) continue;
      to += d;
      while (b[to] == EMPTY) to += d;
      if (b[to] != OFFBOARD && sideOf(b[to]) != us) list.push(makeMove(from, to));
    }
  }
  for (int i = 0; i < counts[HORSE]; ++i) {
    const int from = lists[HORSE][i];
    for (int k = 0; k < 8; ++k)
      if (b[from + HORSE_LEGS[k]] == EMPTY) addIf<CapturesOnly>(list, from, from + HORSE_OFFSETS[k], b[from + HORSE_OFFSETS[k]], us);
  }
  for (int i = 0; i < counts[PAWN]; ++i) {
    const int from = lists[PAWN][i];
    int f = from + FORWARD[us];
    addIf<CapturesOnly>(list, from, f, b[f], us);
    if (!T.ownHalf[us][from]) {
      addIf<CapturesOnly>(list, from, from + 1, b[from + 1], us);
      addIf<CapturesOnly>(list, from, from - 1, b[from - 1], us);
    }
  }
  for (int i = 0; i < counts[ELEPHANT]; ++i) {
    const int from = lists[ELEPHANT][i];
    if (!T.ownHalf[us][from]) continue;
    for (int d : DIAG) {
      int to = from + 2 * d;
      if (T.ownHalf[us][to] && b[from + d] == EMPTY) addIf<CapturesOnly>(list, from, to, b[to], us);
    }
  }
  for (int i = 0; i < counts[ADVISOR]; ++i) {
    const int from = lists[ADVISOR][i];
    if (!T.inPalace[us][from]) continue;
    for (int d : DIAG)
      if (T.inPalace[us][from + d]) addIf<CapturesOnly>(list, from, from + d, b[from + d], us);
  }
  for (int i = 0; i < counts[KING]; ++i) {
    const int from = lists[KING][i];
    for (int d : ORTHO)
      if (T.inPalace[us][from + d]) addIf<CapturesOnly>(list, from, from + d, b[from + d], us);
  }
}

void Position::generate(MoveList& list) const { generateAll<false>(board_, stm_, list_[stm_], count_[stm_], list); }
void Position::generateCaptures(MoveList& list) const { generateAll<true>(board_, stm_, list_[stm_], count_[stm_], list); }

void Position::generateLegal(MoveList& list) {
  MoveList pseudo;
  generate(pseudo);
  list.size = 0;
  for (Move m : pseudo)
    if (makeLegal(m)) {
      undoMove();
      list.push(m);
    }
}

bool Position::isPseudoLegal(Move m) const {
  int from = fromOf(m), to = toOf(m);
  if (!T.onBoard[from] || !T.onBoard[to] || from == to) return false;
  Piece p = board_[from];
  if (p == EMPTY || sideOf(p) != stm_) return false;
  Piece target = board_[to];
  if (target != EMPTY && sideOf(target) == stm_) return false;
  const Side us = stm_;
  int diff = to - from;
  switch (typeOf(p)) {
    case KING:
      return T.inPalace[us][to] && (diff == 1 || diff == -1 || diff == 16 || diff == -16);
    case ADVISOR:
      return T.inPalace[us][from] && T.inPalace[us][to] && (diff == 17 || diff == 15 || diff == -15 || diff == -17);
    case ELEPHANT:
      if (!T.ownHalf[us][from] || !T.ownHalf[us][to]) return false;
      if (diff != 34 && diff != 30 && diff != -30 && diff != -34) return false;
      return board_[from + diff / 2] == EMPTY;
    case HORSE:
      for (int i = 0; i < 8; ++i)
        if (diff == HORSE_OFFSETS[i]) return board_[from + HORSE_LEGS[i]] == EMPTY;
      return false;
    case ROOK:
    case CANNON: {
      int d;
      if (rankOf(from) == rankOf(to)) d = diff > 0 ? 1 : -1;
      else if (fileOf(from) == fileOf(to)) d = diff > 0 ? 16 : -16;
      else return false;
      int between = 0;
      for (int s = from + d; s != to; s += d)
        if (board_[s] != EMPTY) ++between;
      if (typeOf(p) == ROOK) return between == 0;
      return target == EMPTY ? between == 0 : between == 1;
    }
    case PAWN:
      if (diff == FORWARD[us]) return true;
      return !T.ownHalf[us][from] && (diff == 1 || diff == -1);
    default:
      return false;
  }
}

void Position::makeMove(Move m) {
  const int from = fromOf(m), to = toOf(m);
  const StateInfo& prev = states_.back();
  StateInfo next;
  next.move = m;
  next.captured = board_[to];
  next.rule60 = next.captured ? 0 : prev.rule60 + 1;
  next.reversible = next.captured ? 0 : prev.reversible + 1;
  uint64_t k = prev.key ^ T.sideKey;
  Piece p = board_[from];
  next.moved = p;
  if (next.captured) {
    k ^= T.zobrist[next.captured][to];
    remove(to);
  }
  k ^= T.zobrist[p][from] ^ T.zobrist[p][to];
  remove(from);
  put(to, p);
  stm_ = ~stm_;
  next.key = k;
  next.checked = attacked(king_[stm_], ~stm_);
  states_.push_back(next);
}

void Position::undoMove() {
  const StateInfo& s = states_.back();
  const int from = fromOf(s.move), to = toOf(s.move);
  Piece p = board_[to];
  remove(to);
  put(from, p);
  if (s.captured) put(to, s.captured);
  stm_ = ~stm_;
  states_.pop_back();
}

void Position::makeNull() {
  const StateInfo& prev = states_.back();
  StateInfo next;
  next.move = NO_MOVE;
  next.captured = EMPTY;
  next.rule60 = prev.rule60 + 1;
  next.key = prev.key ^ T.sideKey;
  next.checked = false;
  stm_ = ~stm_;
  states_.push_back(next);
}

void Position::undoNull() {
  stm_ = ~stm_;
  states_.pop_back();
}

void Position::earlierOccurrences(int* nearest, int* second) const {
  *nearest = *second = 0;
  const int n = int(states_.size());
  const int maxBack = std::min(st().reversible, n - 1);
  const uint64_t k = st().key;
  for (int back = 4; back <= maxBack; back += 2) {
    if (states_[n - 1 - back].key != k) continue;
    if (*nearest) {
      *second = back;
      return;
    }
    *nearest = back;
  }
}

Repetition Position::judgeSpan(int back) const {
  // Positions n-1, n-3, ... were reached by the opponent's moves; n-2, n-4, ... by ours. Each side
  // moved at least twice, since a position recurs after four plies at the soonest.
  const int n = int(states_.size());
  bool themAllCheck = true, usAllCheck = true;
  for (int i = 0; i < back; ++i) {
    const bool checked = states_[n - 1 - i].checked;
    if (i % 2 == 0) themAllCheck = themAllCheck && checked;
    else usAllCheck = usAllCheck && checked;
  }
  if (themAllCheck != usAllCheck) return themAllCheck ? Repetition::WIN : Repetition::LOSS;
  return Repetition::DRAW;
}

Repetition Position::repetitionVerdict() const {
  int nearest, second;
  earlierOccurrences(&nearest, &second);
  return second ? judgeSpan(second) : Repetition::NONE;
}

Repetition Position::repetition(int ply) const {
  int nearest, second;
  earlierOccurrences(&nearest, &second);
  if (second) return judgeSpan(second);
  if (nearest && nearest < ply) return judgeSpan(nearest);
  return Repetition::NONE;
}

uint64_t Position::perft(int depth, const std::atomic<bool>* stop) {
  MoveList list;
  generate(list);
  uint64_t nodes = 0;
  if (depth <= 1) {
    // Bulk counting at the leaves: a move that cannot expose the king needs no make/undo.
    const bool checked = st().checked;
    for (Move m : list) {
      if (!checked && !mayExposeKing(m)) {
        ++nodes;
      } else {
        makeMove(m);
        if (!attacked(king_[~stm_], stm_)) ++nodes;
        undoMove();
      }
    }
    return nodes;
  }
  for (Move m : list) {
    if (stop && stop->load(std::memory_order_relaxed)) break;
    if (!makeLegal(m)) continue;
    nodes += perft(depth - 1, stop);
    undoMove();
  }
  return nodes;
}

}  // namespace xq
