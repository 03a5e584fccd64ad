/*
 * Finds the best move by iterative-deepening alpha-beta search on one or more threads.
 * Searcher::start copies the root position and limits, then launches mainThread, which hands each
 * Worker its own copy of the root and runs iterate on all of them. iterate calls search once or
 * more per depth; search recurses and drops into qsearch when depth runs out. The workers share
 * the transposition table and the stop flag, while killers, history and principal variations are
 * private to each. Worker 0 alone watches the limits, reports lines and supplies the move played,
 * so the helpers contribute through the shared table. Starting a search first joins the previous
 * one.
 */
#include "search.h"

#include "timeman.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace xq {

// ---------------------------------------------------------------------------------------------
// Transposition table

TranspositionTable::~TranspositionTable() { release(); }

// Half of physical memory in MB, kept between 1 and 65536. Dividing by 1024 between the
// multiplications keeps the product small: 4194304 pages of 4096 bytes give 4096 * 4096 / 1024 / 2
// = 8192. If sysconf reports nothing usable, the upper cap stands.
size_t maxHashMb() {
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  size_t cap = 65536;
  if (pages > 0 && pageSize > 0) cap = std::min(cap, size_t(pages) / 1024 * size_t(pageSize) / 1024 / 2);
  return std::max<size_t>(cap, 1);
}

void TranspositionTable::release() {
  if (table_) munmap(table_, bytes_);
  table_ = nullptr;
  buckets_ = 0;
  bytes_ = 0;
  mb_ = 0;
}

// Returns the size obtained in MB, which may be less than asked. The old table is unmapped first,
// so its contents are lost and both never occupy memory together. A request of 0, or failure down
// to 1 MB, returns 0 and leaves table_ null.
size_t TranspositionTable::resize(size_t mb) {
  release();
  mb = std::min(mb, maxHashMb());
  // Anonymous pages read as zero and take memory only once touched; halve while the mapping fails.
  while (mb >= 1) {
    size_t bytes = mb * 1024 * 1024;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      // Huge pages where the system allows them: a search into a fresh (or just cleared) table then
      // faults in 2 MB at a time instead of 4 KB, which otherwise costs more than the search itself.
      madvise(p, bytes, MADV_HUGEPAGE);
      table_ = static_cast<Bucket*>(p);
      bytes_ = bytes;
      buckets_ = bytes / sizeof(Bucket);
      mb_ = mb;
      generation_ = 0;
      return mb;
    }
    mb /= 2;
  }
  return 0;
}

void TranspositionTable::clear() {
  // Tables up to 256 MB are zeroed in place (a few tens of milliseconds for the usual sizes), so the
  // pages stay in memory and the next search does not pay for faulting them in again. Larger ones
  // give their pages back, which makes them read as zero at once whatever the table's size.
  constexpr size_t ZERO_IN_PLACE = size_t(256) << 20;
  // If madvise refuses to drop the pages, the condition falls through to memset, so the table ends
  // up zeroed on either path.
  if (table_ && (bytes_ <= ZERO_IN_PLACE || madvise(table_, bytes_, MADV_DONTNEED) != 0))
    std::memset(static_cast<void*>(table_), 0, bytes_);
  generation_ = 0;
}

// Returns the matching entry, or with found false the entry of the bucket that store should
// overwrite. The table must be mapped, since the index is computed without a check.
TTEntry* TranspositionTable::probe(uint64_t key, bool& found) {
  // The high half of the 128-bit product maps the key evenly onto 0..buckets_-1 without a division
  // and for any bucket count; a key of 2^63 lands on buckets_ / 2.
  Bucket& b = table_[size_t((unsigned __int128)key * buckets_ >> 64)];
  TTEntry* replace = &b.e[0];
  for (TTEntry& e : b.e) {
    if (e.key == key) {
      found = true;
      return &e;
    }
  }
  found = false;
  // Replace the shallowest entry, preferring entries of older searches.
  for (TTEntry& e : b.e) {
    // The low two bits of genBound hold the bound and the rest the generation. Masking with 0xFF
    // makes the age survive wraparound: generation 4 against an entry of 252 gives 8, which lowers
    // that entry's worth by 16 plies of depth.
    int age = (generation_ - (e.genBound & 0xFC)) & 0xFF;
    int ageR = (generation_ - (replace->genBound & 0xFC)) & 0xFF;
    if (e.depth - age * 2 < replace->depth - ageR * 2) replace = &e;
  }
  return replace;
}

// A perpetual-check verdict found inside the line holds for the path that led here (the history
// that repeated), not for the position: stored, it would make the same position lost or won when
// reached by another path, and a long search meets many such transpositions. Such scores are kept
// out of the table (the entry keeps its move and static evaluation, without a bound).
static bool pathDependent(int s) {
  // rulesEnd scores a perpetual as VALUE_PERPETUAL - ply or its negative, so this range covers
  // both signs for plies 0 to MAX_PLY.
  return std::abs(s) >= VALUE_PERPETUAL - MAX_PLY && std::abs(s) <= VALUE_PERPETUAL;
}

// Writes through a pointer obtained from probe before the children were searched. They may have
// claimed the entry since, which is why e->key is compared again here.
void TranspositionTable::store(TTEntry* e, uint64_t key, int score, int eval, int depth, Bound bound, Move move) {
  if (pathDependent(score)) {
    if (e->key == key) {  // what the entry knows of the position itself stays
      if (move) e->move = move;
      return;
    }
    score = 0, bound = BOUND_NONE, depth = 0;
  }
  // A node that failed low has no best move; for the same position the older move is kept, as it
  // still helps ordering.
  if (move || e->key != key) e->move = move;
  // A clearly deeper entry of the same position and search survives a shallow bound: against
  // stored depth 10, a new depth of 7 replaces it (11 > 10) and 6 does not. Exact scores, other
  // positions and older generations are overwritten regardless.
  if (bound == BOUND_EXACT || e->key != key || depth + 4 > e->depth || (e->genBound & 0xFC) != generation_) {
    e->key = key;
    e->score = int16_t(score);
    e->eval = int16_t(eval);
    e->depth = uint8_t(std::clamp(depth, 0, 255));
    e->genBound = uint8_t(generation_ | bound);
  }
}

// Mate scores count plies from the root, but a stored position can be reached at any ply, so the
// table holds the distance from the node. A mate at ply 9 seen from ply 5 is VALUE_MATE - 9, is
// stored as VALUE_MATE - 4, and reads back at ply 3 as VALUE_MATE - 7.
static int scoreToTT(int s, int ply) {
  if (s >= VALUE_MATE_IN_MAX) return s + ply;
  if (s <= -VALUE_MATE_IN_MAX) return s - ply;
  return s;
}
static int scoreFromTT(int s, int ply) {
  if (s >= VALUE_MATE_IN_MAX) return s - ply;
  if (s <= -VALUE_MATE_IN_MAX) return s + ply;
  return s;
}

// Mate distances are converted from plies to moves, negative when the side to move is mated:
// VALUE_MATE - 3 prints "mate 2" and -VALUE_MATE + 2 prints "mate -1".
std::string formatScore(int score) {
  if (score >= VALUE_MATE_IN_MAX) return "mate " + std::to_string((VALUE_MATE - score + 1) / 2);
  if (score <= -VALUE_MATE_IN_MAX) return "mate " + std::to_string(-(VALUE_MATE + score) / 2);
  return "cp " + std::to_string(std::clamp(score, -19999, 19999));
}

// ---------------------------------------------------------------------------------------------
// Workers

static int LMR[64][64];
// Fills the reductions by depth and move number, growing with the logarithm of both: depth 10 and
// move 10 give int(0.75 + 2.52) = 3. Row and column 0 stay zero.
static void initLmr() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int d = 1; d < 64; ++d)
    for (int m = 1; m < 64; ++m) LMR[d][m] = int(0.75 + std::log(double(d)) * std::log(double(m)) / 2.1);
}

// Material by piece type, used for ordering captures and for the cheap exchange tests, not for
// evaluation.
static const int PIECE_VALUE[8] = {0, 2000, 200, 200, 420, 950, 450, 100};

// Search state of one thread. s points back to the owning Searcher for the table, limits,
// evaluator and stop flag.
struct Worker {
  Searcher* s = nullptr;
  int id = 0;
  Position pos;
  // Atomic because totalNodes reads it from another thread while this one is counting.
  std::atomic<uint64_t> nodes{0};
  int selDepth = 0;
  int rootDepth = 0;
  int pvIdx = 0;
  // Sorted best first after each completed line, so the next iteration starts with the previous
  // best move.
  std::vector<RootMove> rootMoves;
  // Killers by ply and history by moving piece and target square outlive a search; only
  // clearHistory resets them.
  Move killers[MAX_PLY + 2][2];
  int history[16][256];
  // Triangular array: row ply holds the best line from that ply on, in columns ply to pvLen[ply] -
  // 1. pvLen is therefore an end index, not a length.
  Move pv[MAX_PLY + 2][MAX_PLY + 2];
  int pvLen[MAX_PLY + 2];
  int staticEval[MAX_PLY + 2];
  // Until this is set a stop request is ignored, so even an immediate stop yields a searched move.
  bool completedDepth1 = false;
  Move bestCompleted = NO_MOVE;
  // The move that last raised alpha at the root in the iteration under way: searched deeper than
  // bestCompleted, so a search stopped before the iteration ends plays it.
  Move iterationBest = NO_MOVE;
  NetCache netCache;  // the network's accumulators along this thread's line

  void clearHistory() {
    std::memset(killers, 0, sizeof(killers));
    std::memset(history, 0, sizeof(history));
  }
  // Relaxed order is enough because no other data is handed over through the flag.
  bool stopped() const { return s->stop_.load(std::memory_order_relaxed); }
  void checkTime();
  int search(int alpha, int beta, int depth, int ply, bool pvNode, bool cutNode, Move excluded);
  int qsearch(int alpha, int beta, int ply, bool pvNode);
  bool rulesEnd(int ply, int* score);
  void iterate();
  // With several lines per iteration, the moves before pvIdx already have theirs and are left out,
  // so the next line finds the best of the rest. It also enforces a searchmoves restriction, as
  // rootMoves holds only the wanted moves.
  bool isRootMoveActive(Move m) const {
    for (size_t i = size_t(pvIdx); i < rootMoves.size(); ++i)
      if (rootMoves[i].move == m) return true;
    return false;
  }
  // Must run before the next sibling is searched, since that overwrites row ply + 1. If the child
  // at ply 4 has pvLen 6, columns 4 and 5 are copied behind m in row 3 and pvLen[3] becomes 6.
  void updatePv(int ply, Move m) {
    pv[ply][ply] = m;
    for (int i = ply + 1; i < pvLen[ply + 1]; ++i) pv[ply][i] = pv[ply + 1][i];
    pvLen[ply] = std::max(pvLen[ply + 1], ply + 1);
  }
};

// Called right after each node is counted. The node limit is tested every time, but the clock only
// when this worker's count is a multiple of 1024, as reading it at every node would be slow.
void Worker::checkTime() {
  if (id != 0 || !completedDepth1) return;
  if (s->limits_.nodes && s->totalNodes() >= s->limits_.nodes) s->stop();
  if ((nodes.load(std::memory_order_relaxed) & 1023) != 0) return;
  if (s->limits_.movetimeMs > 0) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s->startTime_).count();
    if (elapsed >= s->limits_.movetimeMs) s->stop();
  }
}

namespace {
// Selection sort done one step per pick: a cutoff often comes after a few moves, and the rest then
// never need sorting. NO_MOVE marks the end.
struct Picker {
  Move moves[MAX_MOVES];
  int scores[MAX_MOVES];
  int size = 0, next = 0;
  Move pick() {
    if (next >= size) return NO_MOVE;
    int best = next;
    for (int i = next + 1; i < size; ++i)
      if (scores[i] > scores[best]) best = i;
    std::swap(moves[best], moves[next]);
    std::swap(scores[best], scores[next]);
    return moves[next++];
  }
  // Score of the move pick just returned; valid only after a pick that gave a move.
  int lastScore() const { return scores[next - 1]; }
};
}  // namespace

// Whether the rules end the game at this node (not the root), and its score: a side without a move
// has lost, 120 plies without a capture draw, then repetition (a repeated position always has the
// moves it had before). Checked in the quiescence search too: its check evasions are quiet moves, and
// a shallow search must not miss that a reply repeats into a lost perpetual check.
bool Worker::rulesEnd(int ply, int* score) {
  // Legal moves are counted before calling it a draw, so a mate delivered on the 120th ply still
  // wins.
  if (pos.rule60() >= 120) {
    MoveList legal;
    pos.generateLegal(legal);
    *score = legal.size ? 0 : -VALUE_MATE + ply;
    return true;
  }
  // Scores are from the side to move. Including ply makes a nearer win and a more distant loss
  // preferable.
  switch (pos.repetition(ply)) {
    case Repetition::DRAW: *score = 0; return true;
    case Repetition::WIN: *score = VALUE_PERPETUAL - ply; return true;
    case Repetition::LOSS: *score = -VALUE_PERPETUAL + ply; return true;
    case Repetition::NONE: return false;
  }
  return false;
}

// Searches captures, or all moves when in check, until the position is quiet enough for its static
// score. Returns a score for the side to move that may lie outside alpha..beta.
int Worker::qsearch(int alpha, int beta, int ply, bool pvNode) {
  nodes.fetch_add(1, std::memory_order_relaxed);
  checkTime();
  if (ply > selDepth) selDepth = ply;
  // Set before any return, so that a parent copying this row finds an empty line rather than one
  // left by an earlier sibling.
  pvLen[ply] = ply;
  // The 0 is not a real score: callers test the same condition after undoing their move and
  // discard it.
  if (stopped() && completedDepth1) return 0;
  int verdict;
  if (ply > 0 && rulesEnd(ply, &verdict)) return verdict;
  if (ply >= MAX_PLY) return s->eval_->evaluate(pos, &netCache);

  const bool inCheck = pos.inCheck();
  bool found;
  TTEntry* tte = s->tt_.probe(pos.key(), found);
  // The stored move is checked against the board because different positions can share a table
  // key.
  Move ttMove = found && pos.isPseudoLegal(tte->move) ? tte->move : NO_MOVE;
  if (found && !pvNode) {
    int ts = scoreFromTT(tte->score, ply);
    // No depth test is needed, since every entry is at least as deep as this search. An entry
    // without a bound matches none of the cases and yields only its move and evaluation.
    Bound b = Bound(tte->genBound & 3);
    if ((b == BOUND_EXACT) || (b == BOUND_LOWER && ts >= beta) || (b == BOUND_UPPER && ts <= alpha)) return ts;
  }

  int bestScore, standPat = -VALUE_INF;
  if (inCheck) {
    bestScore = -VALUE_INF;
  } else {
    if (found) {
      standPat = tte->eval;
    } else {
      // Far above beta on material alone: the full evaluation would not change the verdict.
      int q = s->eval_->quick(pos);
      // With beta 100 a quick score of 520 is taken as it is (120 >= 100), while 450 gets the full
      // evaluation. The quick score returns on the next test and so never reaches the table.
      standPat = q - 400 >= beta ? q : s->eval_->evaluate(pos, &netCache);
    }
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;
    bestScore = standPat;
  }
  // Taken after standing pat, so a node where no move beats the static score is stored as an upper
  // bound, not as exact.
  const int oldAlpha = alpha;

  MoveList list;
  if (inCheck) pos.generate(list);
  else pos.generateCaptures(list);
  Picker pk;
  const Side them = ~pos.sideToMove();
  // Order is table move, captures, then quiet evasions by history. The factor 16 lets the victim's
  // value outweigh the mover's type, which only breaks ties.
  for (Move m : list) {
    Piece victim = pos.at(toOf(m));
    int sc;
    if (m == ttMove) sc = 1 << 30;
    else if (victim) sc = (1 << 20) + PIECE_VALUE[typeOf(victim)] * 16 - typeOf(pos.at(fromOf(m)));
    else sc = history[pos.at(fromOf(m))][toOf(m)];
    pk.moves[pk.size] = m;
    pk.scores[pk.size++] = sc;
  }
  Move bestMove = NO_MOVE;
  int legal = 0;
  for (Move m = pk.pick(); m; m = pk.pick()) {
    Piece victim = pos.at(toOf(m));
    if (!inCheck) {
      // With standPat 0 and alpha 400, taking a piece worth 200 is skipped (350 <= 400) and one
      // worth 420 is tried.
      int vv = PIECE_VALUE[typeOf(victim)];
      // Delta pruning and a cheap exchange test: skip captures that cannot lift alpha, and
      // captures of a defended piece by a more valuable one.
      if (standPat + vv + 150 <= alpha && typeOf(victim) != KING) continue;
      int av = PIECE_VALUE[typeOf(pos.at(fromOf(m)))];
      if (av > vv + 50 && pos.attacked(toOf(m), them)) continue;
    }
    // No undoMove follows a refusal, so makeLegal must leave the position unchanged when it
    // returns false.
    if (!pos.makeLegal(m)) continue;
    s->tt_.prefetch(pos.key());
    ++legal;
    int v = -qsearch(-beta, -alpha, ply + 1, pvNode);
    pos.undoMove();
    if (stopped() && completedDepth1) return 0;
    if (v > bestScore) {
      bestScore = v;
      if (v > alpha) {
        bestMove = m;
        if (pvNode) updatePv(ply, m);
        if (v >= beta) break;
        alpha = v;
      }
    }
  }
  // Tested only in check, where every move was generated. Otherwise the list holds captures alone,
  // and having none says nothing about mate.
  if (inCheck && legal == 0) return -VALUE_MATE + ply;
  Bound b = bestScore >= beta ? BOUND_LOWER : (pvNode && bestScore > oldAlpha) ? BOUND_EXACT : BOUND_UPPER;
  s->tt_.store(tte, pos.key(), scoreToTT(bestScore, ply), standPat == -VALUE_INF ? 0 : standPat, 0, b, bestMove);
  return bestScore;
}

// Returns a score for the side to move. pvNode marks an open window, and cutNode a node expected
// to fail high, which is reduced more. Every move made is undone before a return, including on a
// stop, so the caller's position stays valid.
int Worker::search(int alpha, int beta, int depth, int ply, bool pvNode, bool cutNode, Move excluded) {
  const bool root = ply == 0;
  if (depth <= 0) return qsearch(alpha, beta, ply, pvNode);
  nodes.fetch_add(1, std::memory_order_relaxed);
  checkTime();
  pvLen[ply] = ply;
  if (ply > selDepth) selDepth = ply;

  if (!root) {
    if (stopped() && completedDepth1) return 0;
    int verdict;
    if (rulesEnd(ply, &verdict)) return verdict;
    if (ply >= MAX_PLY) return s->eval_->evaluate(pos, &netCache);
    // Mate distance pruning.
    alpha = std::max(alpha, -VALUE_MATE + ply);
    // The best possible result here is mating with the next move. If alpha is already VALUE_MATE -
    // 5, then at ply 4 beta also drops to VALUE_MATE - 5 and the node is cut, as nothing in it can
    // be faster.
    beta = std::min(beta, VALUE_MATE - ply - 1);
    if (alpha >= beta) return alpha;
  }

  const bool inCheck = pos.inCheck();
  bool found = false;
  TTEntry* tte = s->tt_.probe(pos.key(), found);
  if (excluded) found = false;
  Move ttMove = root ? rootMoves[size_t(pvIdx)].move : (found && pos.isPseudoLegal(tte->move) ? tte->move : NO_MOVE);
  const int ttScore = found ? scoreFromTT(tte->score, ply) : 0;
  const Bound ttBound = found ? Bound(tte->genBound & 3) : BOUND_NONE;
  if (!pvNode && found && tte->depth >= depth && !excluded) {
    if ((ttBound == BOUND_EXACT) || (ttBound == BOUND_LOWER && ttScore >= beta) || (ttBound == BOUND_UPPER && ttScore <= alpha))
      return ttScore;
  }

  int eval;
  if (inCheck) {
    // The value marks a node in check, for the improving test two plies further on and for the
    // store at the end.
    eval = staticEval[ply] = -VALUE_INF;
  } else {
    eval = staticEval[ply] = found ? tte->eval : s->eval_->evaluate(pos, &netCache);
    // A table bound that is tighter than the static score gives a better guide for pruning.
    // staticEval keeps the raw value, because that is what gets stored and compared between plies.
    if (found && std::abs(ttScore) < VALUE_DECISIVE &&
        ((ttBound == BOUND_LOWER && ttScore > eval) || (ttBound == BOUND_UPPER && ttScore < eval)))
      eval = ttScore;
  }
  // Two plies back the same side was to move, so the two scores are comparable. Improving
  // positions are pruned later and reduced less.
  const bool improving = !inCheck && ply >= 2 && staticEval[ply - 2] != -VALUE_INF && staticEval[ply] > staticEval[ply - 2];

  const Side us = pos.sideToMove();
  // Without a rook, horse or cannon, having to move can be a disadvantage, which breaks the
  // assumption behind the null move; shallow pruning is off then too.
  const bool hasPieces = pos.pieceCount(us, ROOK) + pos.pieceCount(us, HORSE) + pos.pieceCount(us, CANNON) > 0;

  // Shortcuts for null-window nodes, resting on a static score that means little in check. At
  // depth 3 the first needs eval 255 above beta, or 195 when improving; at depth 2 razoring needs
  // eval 500 below alpha and is confirmed by qsearch.
  if (!pvNode && !inCheck && !excluded) {
    // Reverse futility pruning.
    if (depth <= 7 && eval - (85 - 20 * improving) * depth >= beta && std::abs(beta) < VALUE_DECISIVE) return eval;
    // Razoring.
    if (depth <= 3 && eval + 200 + 150 * depth <= alpha && std::abs(alpha) < VALUE_DECISIVE) {
      int v = qsearch(alpha, alpha + 1, ply, false);
      if (v <= alpha) return v;
    }
    // Null move.
    if (depth >= 3 && eval >= beta && hasPieces && pos.state(0).move != NO_MOVE && std::abs(beta) < VALUE_DECISIVE) {
      // At depth 12 with eval 450 above beta, R is 3 + 3 + 2 = 8, leaving depth 4. A result of
      // zero or less goes straight to qsearch.
      int R = 3 + depth / 4 + std::min(3, (eval - beta) / 200);
      pos.makeNull();
      int v = -search(-beta, -beta + 1, depth - R, ply + 1, false, !cutNode, NO_MOVE);
      pos.undoNull();
      if (stopped() && completedDepth1) return 0;
      if (v >= beta) {
        // A decisive score reached after passing proves no forced win, so only beta is claimed.
        if (v >= VALUE_DECISIVE) v = beta;
        if (depth < 12) return v;
        // From depth 12 on, a reduced search of the real position, without the pass, must confirm
        // the cutoff. It runs at the same ply because no move was made.
        int vv = search(beta - 1, beta, depth - R, ply, false, false, NO_MOVE);
        if (vv >= beta) return v;
      }
    }
  }

  // Internal iterative reduction.
  if (!root && depth >= 6 && !ttMove) --depth;

  MoveList list;
  pos.generate(list);
  Picker pk;
  const Side them = ~us;
  for (Move m : list) {
    if (root && !isRootMoveActive(m)) continue;
    Piece mover = pos.at(fromOf(m)), victim = pos.at(toOf(m));
    int sc;
    if (m == ttMove) sc = 1 << 30;
    else if (victim) {
      int vv = PIECE_VALUE[typeOf(victim)], av = PIECE_VALUE[typeOf(mover)];
      bool bad = av > vv + 50 && pos.attacked(toOf(m), them);
      // Tiers from the top: table move, good captures, the two killers, quiet moves by history,
      // losing captures. Only losing captures and quiet moves with poor history score below zero,
      // which the reduction test below relies on.
      sc = (bad ? -(1 << 20) : (1 << 24)) + vv * 16 - typeOf(mover);
    } else if (m == killers[ply][0]) sc = (1 << 23);
    else if (m == killers[ply][1]) sc = (1 << 23) - 1;
    else sc = history[mover][toOf(m)];
    pk.moves[pk.size] = m;
    pk.scores[pk.size++] = sc;
  }

  int bestScore = -VALUE_INF, moveCount = 0, quietCount = 0;
  Move bestMove = NO_MOVE;
  Move quietsTried[MAX_MOVES];
  const int oldAlpha = alpha;
  for (Move m = pk.pick(); m; m = pk.pick()) {
    if (m == excluded) continue;
    const int orderScore = pk.lastScore();
    // Mover, capture and killer are read before the move is made, while the squares still hold
    // what they describe.
    const Piece mover = pos.at(fromOf(m));
    const bool capture = pos.at(toOf(m)) != EMPTY;
    const bool killer = m == killers[ply][0] || m == killers[ply][1];
    if (!pos.makeLegal(m)) continue;
    s->tt_.prefetch(pos.key());
    // Counted before the pruning below, so moveCount stays 0 only when there is no legal move.
    ++moveCount;
    const bool givesCheck = pos.inCheck();

    // Shallow-depth pruning of quiet moves.
    if (!root && bestScore > -VALUE_DECISIVE && !inCheck && !givesCheck && !capture && hasPieces) {
      // At depth 4 the limit is 19 quiet moves when improving and 9 otherwise. The enclosing test
      // requires a move that avoids a decisive loss first, so pruning cannot make a position look
      // lost.
      int lmpLimit = (3 + depth * depth) / (improving ? 1 : 2);
      if (depth <= 8 && quietCount >= lmpLimit) {
        pos.undoMove();
        continue;
      }
      if (depth <= 6 && eval + 110 + 100 * depth <= alpha) {
        pos.undoMove();
        continue;
      }
      if (depth <= 4 && orderScore < -3000 * depth) {
        pos.undoMove();
        continue;
      }
    }
    // Pruned moves never get here, so the history penalty after a cutoff falls only on quiet moves
    // that were really searched.
    if (!capture && quietCount < MAX_MOVES) quietsTried[quietCount++] = m;

    int extension = 0;
    // A checking move costs no depth. The limit on ply keeps long series of checks from extending
    // the tree without end.
    if (givesCheck && ply < 2 * rootDepth) extension = 1;
    int newDepth = depth - 1 + extension;
    int v;
    // Later quiet moves and losing captures are reduced, from the second move on, or from the
    // fourth at the root.
    if (depth >= 3 && moveCount > 1 + 2 * root && (!capture || orderScore < 0)) {
      int r = LMR[std::min(depth, 63)][std::min(moveCount, 63)];
      if (pvNode) r -= 1;
      if (cutNode) r += 1;
      if (!improving) r += 1;
      if (killer) r -= 1;
      if (givesCheck || inCheck) r -= 1;
      if (!capture) r -= std::clamp(history[mover][toOf(m)] / 6000, -2, 2);
      // At least one ply remains, so a reduced move never falls directly into qsearch. For depth
      // 10 and move 10, base 3 plus one each for a cut node and for not improving makes 5, and
      // newDepth 9 becomes 4.
      int d = std::clamp(newDepth - r, 1, newDepth);
      v = -search(-alpha - 1, -alpha, d, ply + 1, false, true, NO_MOVE);
      // Beating alpha at reduced depth is not trusted until the full depth confirms it.
      if (v > alpha && d < newDepth) v = -search(-alpha - 1, -alpha, newDepth, ply + 1, false, !cutNode, NO_MOVE);
    } else if (!pvNode || moveCount > 1) {
      v = -search(-alpha - 1, -alpha, newDepth, ply + 1, false, !cutNode, NO_MOVE);
    } else {
      v = alpha + 1;  // forces the full-window search below
    }
    // Null-window searches only tell which side of alpha a move lies on; the open window gives its
    // score and line. At the root a move reaching beta is searched again as well, since its line
    // is reported.
    if (pvNode && (moveCount == 1 || (v > alpha && (root || v < beta))))
      v = -search(-beta, -alpha, newDepth, ply + 1, true, false, NO_MOVE);
    pos.undoMove();
    if (stopped() && completedDepth1) return 0;

    if (root) {
      for (RootMove& rm : rootMoves)
        if (rm.move == m) {
          if (v > alpha && pvIdx == 0) iterationBest = m;
          if (moveCount == 1 || v > alpha) {
            rm.score = v;
            rm.selDepth = selDepth;
            rm.pv.assign(1, m);
            for (int i = 1; i < pvLen[1]; ++i) rm.pv.push_back(pv[1][i]);
          } else {
            // Such a move is only known not to beat alpha. The lowest score sends it behind the
            // others, and the stable sort keeps the earlier order among equals.
            rm.score = -VALUE_INF;
          }
          break;
        }
    }

    if (v > bestScore) {
      bestScore = v;
      if (v > alpha) {
        bestMove = m;
        if (pvNode) updatePv(ply, m);
        if (v >= beta) {
          if (!capture) {
            if (killers[ply][0] != m) {
              killers[ply][1] = killers[ply][0];
              killers[ply][0] = m;
            }
            // Deeper cutoffs weigh more, with a cap: depth 5 gives 400, while depth 16 would give
            // 4096 and gets 4000.
            int bonus = std::min(depth * depth * 16, 4000);
            auto upd = [&](Move mv, int b) {
              int& h = history[pos.at(fromOf(mv))][toOf(mv)];
              // The subtracted part grows with h, which holds it within about 32000 either way: a
              // bonus of 4000 adds 2000 at h = 16000 and nothing at 32000. The piece is read from
              // its origin square, so the move must already be undone.
              h += b - h * std::abs(b) / 32000;
            };
            for (int i = 0; i < quietCount; ++i) upd(quietsTried[i], quietsTried[i] == m ? bonus : -bonus);
          }
          break;
        }
        alpha = v;
      }
    }
  }

  // Having no legal move loses even when not in check.
  if (moveCount == 0) return excluded ? alpha : -VALUE_MATE + ply;

  if (!excluded) {
    Bound b = bestScore >= beta ? BOUND_LOWER : (pvNode && bestScore > oldAlpha) ? BOUND_EXACT : BOUND_UPPER;
    s->tt_.store(tte, pos.key(), scoreToTT(bestScore, ply), staticEval[ply] == -VALUE_INF ? 0 : staticEval[ply], depth, b,
                 bestMove);
  }
  return bestScore;
}

// The lines of one completed iteration.
static void reportIteration(Searcher* s, Worker& w, int depth, int lines) {
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s->startTime_).count();
  uint64_t nodes = s->totalNodes();
  // Below one millisecond the time counts as one, which avoids a division by zero.
  uint64_t nps = elapsed > 0 ? nodes * 1000 / uint64_t(elapsed) : nodes * 1000;
  for (int i = 0; i < lines; ++i) {
    const RootMove& rm = w.rootMoves[size_t(i)];
    std::ostringstream o;
    o << "info depth " << depth << " seldepth " << std::max(rm.selDepth, depth) << " multipv " << (i + 1) << " score "
      << formatScore(rm.score) << " nodes " << nodes << " nps " << nps << " time " << elapsed << " pv";
    for (Move m : rm.pv) o << ' ' << moveToUci(m);
    s->emit(o.str());
  }
}

// Deepens one ply at a time, so each iteration leaves a usable move and good ordering for the
// next. Each line is searched in a narrow window around its previous score, widened until the
// result falls inside.
void Worker::iterate() {
  const int multiPv = std::min<int>(s->multiPv_, int(rootMoves.size()));
  const int maxDepth = std::clamp(s->limits_.depth, 1, MAX_PLY - 8);
  const bool onClock = id == 0 && s->limits_.optimumMs > 0;
  double bestMoveChanges = 0;
  // The previous clocked search is a fair reference only if the same side was to move then.
  bool haveReference = onClock && s->lastClockScoreValid_ && s->lastClockSide_ == pos.sideToMove();
  int referenceScore = haveReference ? s->lastClockScore_ : 0;
  Move previousBest = NO_MOVE;
  int64_t previousIterationEnd = 0;  // ms since the start, when the last iteration ended
  // Worker 1 leaves out depths 2, 5, 8 and worker 2 depths 4, 7, 10; depth 1 is never skipped, so
  // every worker completes it.
  for (int depth = 1; depth <= maxDepth; ++depth) {
    // Helper threads skip some depths so that the threads spread over the tree.
    if (id > 0 && depth > 1 && ((depth + id) % 3 == 0)) continue;
    rootDepth = depth;
    iterationBest = NO_MOVE;
    // Saved first because the root search overwrites score, with the lowest value for moves that
    // do not raise alpha.
    for (RootMove& rm : rootMoves) rm.previousScore = rm.score;
    for (pvIdx = 0; pvIdx < multiPv; ++pvIdx) {
      selDepth = 0;
      int prev = rootMoves[size_t(pvIdx)].previousScore;
      int delta = 25;
      int alpha = -VALUE_INF, beta = VALUE_INF;
      if (depth >= 4 && std::abs(prev) < VALUE_DECISIVE) {
        alpha = std::max(prev - delta, -VALUE_INF);
        beta = std::min(prev + delta, VALUE_INF);
      }
      while (true) {
        int v = search(alpha, beta, depth, 0, true, false, NO_MOVE);
        // Only the part from pvIdx on is sorted, leaving the lines already found in this iteration
        // in place.
        std::stable_sort(rootMoves.begin() + pvIdx, rootMoves.end(),
                         [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
        if (stopped() && completedDepth1) break;
        // With a previous score of 30 the window is 5..55. A result of 0 moves beta to 30 and
        // alpha to -25, and delta then grows from 25 to 47 for the next failure. Past 1000 the
        // window opens fully.
        if (v <= alpha) {
          beta = (alpha + beta) / 2;
          alpha = std::max(v - delta, -VALUE_INF);
        } else if (v >= beta) {
          beta = std::min(v + delta, VALUE_INF);
        } else {
          break;
        }
        delta += delta / 2 + 10;
        if (delta > 1000) alpha = -VALUE_INF, beta = VALUE_INF;
      }
      // A later line can turn out better than an earlier one, so the finished lines are put in
      // order again.
      std::stable_sort(rootMoves.begin(), rootMoves.begin() + pvIdx + 1,
                       [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
      if (stopped() && completedDepth1) break;
    }
    if (stopped() && completedDepth1) break;
    completedDepth1 = true;
    bestCompleted = rootMoves[0].move;
    iterationBest = NO_MOVE;
    // Every depth up to the one asked for is reported, also after a forced mate was found: the
    // depth of the last line tells the reader how far the search went.
    if (id == 0) reportIteration(s, *this, depth, multiPv);
    if (onClock) {
      // Each change of best move counts 1 and is halved with every further iteration, so recent
      // instability weighs most in the time budget.
      bestMoveChanges = bestMoveChanges / 2 + (depth > 1 && rootMoves[0].move != previousBest);
      previousBest = rootMoves[0].move;
      const int score = rootMoves[0].score;
      // Without an earlier search to compare with, the first score from depth 4 on becomes the
      // reference, as shallower ones swing too much.
      if (!haveReference && depth >= 4) haveReference = true, referenceScore = score;
      s->lastClockScore_ = score;
      s->lastClockSide_ = pos.sideToMove();
      s->lastClockScoreValid_ = true;
      // Positive when the score has fallen since the reference.
      const int drop = haveReference ? std::clamp(referenceScore - score, -1000, 1000) : 0;
      const double budget = double(s->limits_.optimumMs) * timeStretch(bestMoveChanges, drop);
      const auto elapsed =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s->startTime_).count();
      const int64_t iterationMs = elapsed - previousIterationEnd;
      previousIterationEnd = elapsed;
      // A single legal move needs no thought; otherwise stop once past the (stretched) optimum, or
      // when the next iteration could not end before the maximum.
      if (rootMoves.size() == 1 || !worthAnotherIteration(elapsed, iterationMs, budget, s->limits_.movetimeMs)) {
        s->stop();
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Searcher

Searcher::Searcher() {
  initLmr();
  tt_.resize(16);
  setThreads(1);
}

// An infinite search ends only on a stop, so stop must precede the join; the join must precede the
// destruction of members the thread uses.
Searcher::~Searcher() {
  stop();
  wait();
}

// Builds new workers, which forgets killers and history. It does not wait, so no search may be
// running: its threads would be using the workers destroyed here.
void Searcher::setThreads(int n) {
  threads_ = std::max(1, n);
  workers_.clear();
  for (int i = 0; i < threads_; ++i) {
    auto w = std::make_unique<Worker>();
    w->s = this;
    w->id = i;
    w->clearHistory();
    workers_.push_back(std::move(w));
  }
}

void Searcher::newGame() {
  tt_.clear();
  lastClockScoreValid_ = false;
  for (auto& w : workers_) w->clearHistory();
}

// Approximate while threads are counting, exact once they are joined.
uint64_t Searcher::totalNodes() const {
  uint64_t n = 0;
  for (auto& w : workers_) n += w->nodes.load(std::memory_order_relaxed);
  return n;
}

// Joins the previous search without stopping it, so a call during an infinite search blocks until
// someone stops that one. The fields are set before the thread is created, which makes them
// visible to it.
void Searcher::start(const Position& root, const Limits& limits) {
  wait();
  root_ = root;
  limits_ = limits;
  stop_.store(false);
  // A default time point means the caller gave no start time, and counting begins now.
  startTime_ = limits.start != std::chrono::steady_clock::time_point{} ? limits.start : std::chrono::steady_clock::now();
  running_.store(true);
  thread_ = std::thread([this] { mainThread(); });
}

void Searcher::startPerft(const Position& root, int depth) {
  wait();
  root_ = root;
  stop_.store(false);
  perft_.store(true);
  running_.store(true);
  thread_ = std::thread([this, depth] { perftThread(depth); });
}

void Searcher::finish() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  perft_.store(false);
  running_.store(false);
}

// Counts leaf positions below each root move and prints them one by one. At depth 1 each move is
// itself a leaf and counts 1.
void Searcher::perftThread(int depth) {
  Position pos = root_;
  MoveList legal;
  pos.generateLegal(legal);
  uint64_t total = 0;
  for (Move m : legal) {
    if (stop_.load()) break;
    pos.makeMove(m);
    uint64_t n = depth > 1 ? pos.perft(depth - 1, &stop_) : 1;
    pos.undoMove();
    if (stop_.load()) break;  // a count cut short is not printed
    total += n;
    emit(moveToUci(m) + ": " + std::to_string(n));
  }
  const bool stopped = stop_.load();
  // The running flag is cleared before the closing lines, so whoever reacts to them finds the
  // count finished.
  finish();
  if (stopped) {
    emit("info string perft stopped");
    return;
  }
  emit("");
  emit("Nodes searched: " + std::to_string(total));
}

void Searcher::wait() {
  if (thread_.joinable()) thread_.join();
}

void Searcher::mainThread() {
  tt_.newSearch();
  // Root moves: the legal moves, restricted to the searchmoves that are legal.
  MoveList legal;
  Position pos = root_;
  pos.generateLegal(legal);
  std::vector<RootMove> rootMoves;
  for (Move m : legal) {
    bool wanted = limits_.searchMoves.empty();
    for (Move sm : limits_.searchMoves) wanted = wanted || sm == m;
    if (wanted) rootMoves.push_back(RootMove{m, -VALUE_INF, -VALUE_INF, 0, {m}});
  }
  // If none of the requested moves is legal, the restriction is dropped rather than leaving
  // nothing to search.
  if (rootMoves.empty())
    for (Move m : legal) rootMoves.push_back(RootMove{m, -VALUE_INF, -VALUE_INF, 0, {m}});

  if (rootMoves.empty()) {
    lastNodes_ = 0;
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      running_.store(false);
    }
    emit("info depth 0 score mate 0");
    emit("bestmove (none)");
    return;
  }

  // Search state tied to the old root is reset, including the network cache; killers and history
  // carry over from the previous search.
  for (auto& w : workers_) {
    w->pos = root_;
    w->pos.setEvaluator(eval_);
    w->netCache.clear();
    w->nodes.store(0);
    w->rootMoves = rootMoves;
    w->completedDepth1 = false;
    w->bestCompleted = NO_MOVE;
    w->pvIdx = 0;
  }
  helpers_.clear();
  for (size_t i = 1; i < workers_.size(); ++i) helpers_.emplace_back([this, i] { workers_[i]->iterate(); });
  workers_[0]->iterate();
  // Without a stop, an infinite search waits for one before it answers.
  while (limits_.infinite && !stop_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Worker 0 may simply have reached its last depth, and the helpers would otherwise run on. They
  // are joined before the nodes are summed, so the total is final.
  stop_.store(true);
  for (auto& t : helpers_) t.join();
  helpers_.clear();
  lastNodes_ = totalNodes();
  const Worker& main = *workers_[0];
  Move best = main.iterationBest ? main.iterationBest : main.bestCompleted ? main.bestCompleted : main.rootMoves[0].move;
  lastMaximumMs_ = limits_.movetimeMs;
  lastElapsedMs_ =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime_).count();
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    running_.store(false);
  }
  emit("bestmove " + moveToUci(best));
}

}  // namespace xq
