#include "eval.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace xq {

using namespace param;

#include "eval_fit.inc"

std::vector<int32_t> defaultParams() {
  std::vector<int32_t> p(COUNT, 0);
  const int matMg[8] = {0, 0, 200, 200, 420, 950, 460, 80};
  const int matEg[8] = {0, 0, 200, 200, 450, 1000, 420, 100};
  for (int t = 0; t < 8; ++t) {
    p[MATERIAL_MG + t] = matMg[t];
    p[MATERIAL_EG + t] = matEg[t];
  }
  auto mgAt = [&](int t, int r, int c) -> int32_t& { return p[PST_MG + t * 90 + r * 9 + c]; };
  auto egAt = [&](int t, int r, int c) -> int32_t& { return p[PST_EG + t * 90 + r * 9 + c]; };
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 9; ++c) {
      const int fc = 4 - std::abs(c - 4);  // 0 at the edge, 4 on the central file
      // King: stay on the back rank and the central file while pieces are about.
      {
        int mg = 0, eg = 0;
        if (r == 1) mg -= 12, eg -= 2;
        if (r == 2) mg -= 35, eg -= 10;
        if (c != 4) mg -= 8, eg -= 4;
        mgAt(KING, r, c) = mg;
        egAt(KING, r, c) = eg;
      }
      // Advisor and elephant: the centre points guard best.
      {
        int v = (c == 4 && r == 1) ? 12 : 0;
        mgAt(ADVISOR, r, c) = v;
        egAt(ADVISOR, r, c) = v / 2;
        int e = 0;
        if (c == 4 && r == 2) e = 12;
        else if ((c == 2 || c == 6) && r == 0) e = 4;
        else if ((c == 0 || c == 8) && r == 2) e = -6;
        else if ((c == 2 || c == 6) && r == 4) e = -4;
        mgAt(ELEPHANT, r, c) = e;
        egAt(ELEPHANT, r, c) = e / 2;
      }
      // Horse: centralised and advanced to the squares around the enemy palace.
      {
        static const int rankBonus[10] = {-20, -8, 0, 6, 14, 22, 30, 34, 26, 6};
        int v = rankBonus[r] + 7 * fc;
        if (c == 0 || c == 8) v -= 14;
        if (r >= 6 && r <= 8 && (c == 2 || c == 3 || c == 5 || c == 6)) v += 12;
        if (r == 9 && c == 4) v -= 20;
        mgAt(HORSE, r, c) = v;
        egAt(HORSE, r, c) = v * 2 / 3;
      }
      // Rook: the river bank, the enemy pawn rank and the ribs of the palace.
      {
        int v = 0;
        if (r == 0) v -= 12;
        if (r >= 5) v += 12;
        if (r == 6) v += 12;
        if (r == 8) v += 10;
        if (c == 3 || c == 5) v += 8;
        if (c == 4) v += 4;
        mgAt(ROOK, r, c) = v;
        egAt(ROOK, r, c) = v / 2;
      }
      // Cannon: the central file, the home rank and the enemy's back ranks.
      {
        int v = 2 * fc;
        if (c == 4) v += 22;
        if (r == 2) v += 4;
        if (r == 3 || r == 4) v += 2;
        if (r == 7) v += 10;
        if (r == 9) v += 8;
        if (r == 5 || r == 6) v -= 4;
        mgAt(CANNON, r, c) = v;
        egAt(CANNON, r, c) = v / 2;
      }
      // Pawn: worth more once across the river, most near the enemy palace, little on the last
      // rank.
      {
        int mg = 0, eg = 0;
        if (r == 4) mg += 6, eg += 8;
        if (r >= 5) {
          static const int crossMg[10] = {0, 0, 0, 0, 0, 55, 75, 95, 90, 20};
          static const int crossEg[10] = {0, 0, 0, 0, 0, 70, 95, 115, 105, 30};
          int fileBonus = (c >= 3 && c <= 5) ? 20 : (c == 2 || c == 6) ? 10 : 0;
          if (r == 9) fileBonus /= 2;
          mg += crossMg[r] + fileBonus;
          eg += crossEg[r] + fileBonus;
        }
        if (r <= 4 && c == 4) mg += 6;
        mgAt(PAWN, r, c) = mg;
        egAt(PAWN, r, c) = eg;
      }
    }
  for (int t = KING; t <= PAWN; ++t)
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 9; ++c) {
        mgAt(t, r, c) += PST_FIT_MG[t - 1][r][std::min(c, 8 - c)];
        egAt(t, r, c) += PST_FIT_EG[t - 1][r][std::min(c, 8 - c)];
      }
  auto setS = [&](Scalar k, int v) { p[SCALARS + k] = v; };
  setS(ROOK_MOB_MG, 5);
  setS(ROOK_MOB_EG, 5);
  setS(HORSE_MOB_MG, 9);
  setS(HORSE_MOB_EG, 9);
  setS(CANNON_MOB_MG, 2);
  setS(CANNON_MOB_EG, 2);
  setS(HORSE_TRAPPED, 30);
  setS(HOLLOW_CANNON, 90);
  setS(CENTRAL_CANNON, 18);
  setS(ATTACK_ROOK, 3);
  setS(ATTACK_HORSE, 2);
  setS(ATTACK_CANNON, 2);
  setS(ATTACK_PAWN, 1);
  setS(SHIELD_WEIGHT, 1);
  setS(KING_DANGER_SCALE, 32);
  setS(ROOK_OPEN_FILE, 12);
  setS(TEMPO, 10);
  setS(PHASE_ROOK, 4);
  setS(PHASE_MINOR, 2);
  setS(NO_ATTACKER_SCALE, 8);
  return p;
}

uint32_t paramChecksum(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

static void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
static uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::vector<uint8_t> encodeParams(const std::vector<int32_t>& params) {
  std::vector<uint8_t> payload;
  for (int32_t v : params) put32(payload, uint32_t(v));
  std::vector<uint8_t> out(PARAM_MAGIC, PARAM_MAGIC + 8);
  put32(out, PARAM_VERSION);
  put32(out, uint32_t(params.size()));
  put32(out, paramChecksum(payload.data(), payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

void paramRange(int index, int32_t* lo, int32_t* hi) {
  // Bounds under which every sum and product of the evaluation stays far inside an int: at most 16
  // pieces a side, 17 moves a piece, and an attack weight squared times the danger scale.
  struct Span {
    int32_t lo, hi;
  };
  Span span{0, 0};
  if (index < MATERIAL_EG + 8) span = {0, 3000};
  else if (index < SCALARS) span = {-1000, 1000};
  else
    switch (Scalar(index - SCALARS)) {
      case ROOK_MOB_MG: case ROOK_MOB_EG: case HORSE_MOB_MG: case HORSE_MOB_EG: case CANNON_MOB_MG: case CANNON_MOB_EG:
        span = {-64, 64};
        break;
      case HORSE_TRAPPED: case HOLLOW_CANNON: case CENTRAL_CANNON: case ROOK_OPEN_FILE:
        span = {-500, 500};
        break;
      case ATTACK_ROOK: case ATTACK_HORSE: case ATTACK_CANNON: case ATTACK_PAWN:
        span = {0, 32};
        break;
      case SHIELD_WEIGHT: span = {0, 8}; break;
      case KING_DANGER_SCALE: span = {0, 64}; break;
      case TEMPO: span = {-100, 100}; break;
      case PHASE_ROOK: case PHASE_MINOR: span = {0, 16}; break;
      case NO_ATTACKER_SCALE: span = {1, 64}; break;
      case SCALAR_COUNT: break;
    }
  *lo = span.lo;
  *hi = span.hi;
}

std::vector<uint8_t> encodeEvalFile(const std::vector<int32_t>& params, const Network* network) {
  std::vector<uint8_t> out = encodeParams(params);
  if (network) {
    out[8] = uint8_t(PARAM_VERSION_NETWORK);
    std::vector<uint8_t> section = encodeNetwork(*network);
    out.insert(out.end(), section.begin(), section.end());
  }
  return out;
}

bool decodeParams(const std::vector<uint8_t>& bytes, std::vector<int32_t>* params, std::string* error) {
  EvalFile file;
  if (!decodeEvalFile(bytes, &file, error)) return false;
  *params = std::move(file.params);
  return true;
}

bool readEvalFile(const std::string& path, EvalFile* out, std::string* error) {
  std::vector<uint8_t> bytes;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "cannot be read";
    return false;
  }
  try {
    std::ifstream f(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (!f && !f.eof()) {
      *error = "cannot be read";
      return false;
    }
  } catch (const std::exception&) {
    *error = "cannot be read";
    return false;
  }
  return decodeEvalFile(bytes, out, error);
}

bool decodeEvalFile(const std::vector<uint8_t>& bytes, EvalFile* out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.size() < 20 || std::memcmp(bytes.data(), PARAM_MAGIC, 8) != 0) return fail("not a parameter file of this engine");
  const uint32_t version = get32(&bytes[8]);
  if (version != PARAM_VERSION && version != PARAM_VERSION_NETWORK) return fail("unsupported parameter file version");
  uint32_t count = get32(&bytes[12]);
  if (count != uint32_t(COUNT)) return fail("parameter file has the wrong number of parameters");
  const size_t paramEnd = 20 + size_t(count) * 4;
  if (version == PARAM_VERSION ? bytes.size() != paramEnd : bytes.size() <= paramEnd)
    return fail("parameter file has the wrong size");
  if (get32(&bytes[16]) != paramChecksum(&bytes[20], size_t(count) * 4)) return fail("parameter file checksum mismatch");
  std::vector<int32_t> decoded(count);
  for (uint32_t i = 0; i < count; ++i) {
    decoded[i] = int32_t(get32(&bytes[20 + 4 * i]));
    int32_t lo, hi;
    paramRange(int(i), &lo, &hi);
    // The checksum is easy to forge: values the evaluation cannot add safely are refused.
    if (decoded[i] < lo || decoded[i] > hi) {
      if (error) *error = "parameter " + std::to_string(i) + " is " + std::to_string(decoded[i]) + ", outside " +
                          std::to_string(lo) + ".." + std::to_string(hi);
      return false;
    }
  }
  std::shared_ptr<Network> network;
  if (version == PARAM_VERSION_NETWORK && !decodeNetwork(&bytes[paramEnd], bytes.size() - paramEnd, &network, error))
    return false;
  out->params = std::move(decoded);
  out->network = std::move(network);
  return true;
}

void Evaluator::set(const std::vector<int32_t>& params) {
  params_ = params;
  std::memset(mg, 0, sizeof(mg));
  std::memset(eg, 0, sizeof(eg));
  for (int t = KING; t <= PAWN; ++t)
    for (int i = 0; i < 90; ++i) {
      int s = fromSq90(i);
      int vm = params_[MATERIAL_MG + t] + params_[PST_MG + t * 90 + i];
      int ve = params_[MATERIAL_EG + t] + params_[PST_EG + t * 90 + i];
      mg[makePiece(RED, PieceType(t))][s] = vm;
      eg[makePiece(RED, PieceType(t))][s] = ve;
      mg[makePiece(BLACK, PieceType(t))][flipRank(s)] = -vm;
      eg[makePiece(BLACK, PieceType(t))][flipRank(s)] = -ve;
    }
}

static int gamePhase(const Position& pos, int rookW, int minorW, int* maxPhase) {
  *maxPhase = 4 * rookW + 8 * minorW;
  int phase = rookW * (pos.pieceCount(RED, ROOK) + pos.pieceCount(BLACK, ROOK)) +
              minorW * (pos.pieceCount(RED, HORSE) + pos.pieceCount(BLACK, HORSE) + pos.pieceCount(RED, CANNON) +
                        pos.pieceCount(BLACK, CANNON));
  return std::min(phase, *maxPhase);
}

int Evaluator::quick(const Position& pos) const {
  int maxPhase;
  int phase = gamePhase(pos, s(PHASE_ROOK), s(PHASE_MINOR), &maxPhase);
  int score = maxPhase > 0 ? (pos.psqMg() * phase + pos.psqEg() * (maxPhase - phase)) / maxPhase : pos.psqEg();
  // Bounded like evaluate(), so a first guess never reaches the search's mate scores.
  return std::clamp((pos.sideToMove() == RED ? score : -score) + s(TEMPO), -15000, 15000);
}

int Evaluator::evaluate(const Position& pos, NetCache* cache) const {
  if (!networkActive()) return evaluateHandTuned(pos);
  int score;
  if (cache) {
    score = networkOutput(*network_, cache->accumulator(*network_, pos, simd_), pos.sideToMove(), simd_);
  } else {
    Accumulator acc;
    refreshAccumulator(*network_, pos, acc, simd_);
    score = networkOutput(*network_, acc, pos.sideToMove(), simd_);
  }
  return std::clamp(score, -15000, 15000);
}

int Evaluator::evaluateHandTuned(const Position& pos) const {
  int mgScore = pos.psqMg(), egScore = pos.psqEg();
  int attackUnits[2] = {0, 0};
  const int kingSq[2] = {pos.kingSquare(RED), pos.kingSquare(BLACK)};

  static const PieceType kTypes[4] = {ROOK, HORSE, CANNON, PAWN};
  for (int side = 0; side < 2; ++side) {
    const Side us = Side(side);
    const int sign = us == RED ? 1 : -1;
    const int ek = kingSq[~us];
    for (PieceType type : kTypes) {
      const uint8_t* list = pos.squares(us, type);
      const int n = std::min(pos.pieceCount(us, type), 16);
      for (int idx = 0; idx < n; ++idx) {
        const int from = list[idx];
        switch (type) {
          case ROOK: {
            int mob = 0;
            for (int d : ORTHO) {
              int t = from + d;
              while (pos.at(t) == EMPTY) ++mob, t += d;
              if (pos.at(t) != OFFBOARD && sideOf(pos.at(t)) != us) ++mob;
            }
            mgScore += sign * mob * s(ROOK_MOB_MG);
            egScore += sign * (mob * s(ROOK_MOB_EG));
            if (!T.ownHalf[us][from] || fileOf(from) == fileOf(ek)) attackUnits[us] += s(ATTACK_ROOK);
            break;
          }
          case HORSE: {
            int mob = 0;
            for (int i = 0; i < 8; ++i) {
              int t = from + HORSE_OFFSETS[i];
              Piece q = pos.at(t);
              if (q == OFFBOARD || pos.at(from + HORSE_LEGS[i]) != EMPTY) continue;
              if (q == EMPTY || sideOf(q) != us) ++mob;
            }
            mgScore += sign * (mob * s(HORSE_MOB_MG) - (mob <= 1 ? s(HORSE_TRAPPED) : 0));
            egScore += sign * (mob * s(HORSE_MOB_EG) - (mob <= 1 ? s(HORSE_TRAPPED) : 0));
            if (!T.ownHalf[us][from] && std::abs(fileOf(from) - fileOf(ek)) <= 3 && std::abs(rankOf(from) - rankOf(ek)) <= 3)
              attackUnits[us] += s(ATTACK_HORSE);
            break;
          }
          case CANNON: {
            int mob = 0;
            for (int d : ORTHO) {
              int t = from + d;
              while (pos.at(t) == EMPTY) ++mob, t += d;
            }
            mgScore += sign * mob * s(CANNON_MOB_MG);
            egScore += sign * mob * s(CANNON_MOB_EG);
            if (fileOf(from) == fileOf(ek)) {
              int d = ek > from ? 16 : -16, between = 0;
              for (int t = from + d; t != ek; t += d)
                if (pos.at(t) != EMPTY) ++between;
              if (between == 0) mgScore += sign * s(HOLLOW_CANNON), egScore += sign * s(HOLLOW_CANNON) / 2;
              else if (between == 1) mgScore += sign * s(CENTRAL_CANNON);
              attackUnits[us] += s(ATTACK_CANNON);
            } else if (!T.ownHalf[us][from] || rankOf(from) == rankOf(ek)) {
              attackUnits[us] += s(ATTACK_CANNON) / 2 + 1;
            }
            break;
          }
          case PAWN:
            if (!T.ownHalf[us][from] && std::abs(fileOf(from) - fileOf(ek)) <= 2 && std::abs(rankOf(from) - rankOf(ek)) <= 3)
              attackUnits[us] += s(ATTACK_PAWN);
            break;
          default:
            break;
        }
      }
    }
  }

  // King safety: attackers near a king weigh more when its advisors and elephants are gone.
  for (int us = 0; us < 2; ++us) {
    const Side them = Side(us ^ 1);
    int shield = pos.pieceCount(them, ADVISOR) + pos.pieceCount(them, ELEPHANT);
    int a = attackUnits[us];
    int danger = std::min(a * a * s(KING_DANGER_SCALE) * (4 + s(SHIELD_WEIGHT) * (4 - shield)) / 64, 700);
    mgScore += us == RED ? danger : -danger;
    egScore += (us == RED ? danger : -danger) / 4;
  }

  const int maxPhase = 4 * s(PHASE_ROOK) + 8 * s(PHASE_MINOR);
  int phase = s(PHASE_ROOK) * (pos.pieceCount(RED, ROOK) + pos.pieceCount(BLACK, ROOK)) +
              s(PHASE_MINOR) * (pos.pieceCount(RED, HORSE) + pos.pieceCount(BLACK, HORSE) +
                                pos.pieceCount(RED, CANNON) + pos.pieceCount(BLACK, CANNON));
  phase = std::min(phase, maxPhase);
  int score = maxPhase > 0 ? (mgScore * phase + egScore * (maxPhase - phase)) / maxPhase : egScore;

  // A side with nothing that can cross the river cannot win.
  auto canWin = [&](Side side) {
    return pos.pieceCount(side, ROOK) + pos.pieceCount(side, HORSE) + pos.pieceCount(side, CANNON) +
               pos.pieceCount(side, PAWN) > 0;
  };
  if (score > 0 && !canWin(RED)) score /= std::max(1, s(NO_ATTACKER_SCALE));
  if (score < 0 && !canWin(BLACK)) score /= std::max(1, s(NO_ATTACKER_SCALE));

  score = pos.sideToMove() == RED ? score : -score;
  score += s(TEMPO);
  return std::clamp(score, -15000, 15000);
}

}  // namespace xq
