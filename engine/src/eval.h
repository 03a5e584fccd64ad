// Hand-tuned evaluation: material, piece-square tables, mobility, king safety and advanced pawns.
// Its parameters are a flat table of integers that can be written to and read from the engine's
// parameter file ("pikafish.nnue").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "position.h"

namespace xq {

// Layout of the parameter table.
namespace param {
inline constexpr int MATERIAL_MG = 0;            // [8] by piece type
inline constexpr int MATERIAL_EG = 8;            // [8]
inline constexpr int PST_MG = 16;                // [8][90], Red's view, index rank * 9 + file
inline constexpr int PST_EG = PST_MG + 8 * 90;   // [8][90]
inline constexpr int SCALARS = PST_EG + 8 * 90;
enum Scalar : int {
  ROOK_MOB_MG, ROOK_MOB_EG, HORSE_MOB_MG, HORSE_MOB_EG, CANNON_MOB_MG, CANNON_MOB_EG,
  HORSE_TRAPPED, HOLLOW_CANNON, CENTRAL_CANNON, ATTACK_ROOK, ATTACK_HORSE, ATTACK_CANNON,
  ATTACK_PAWN, SHIELD_WEIGHT, KING_DANGER_SCALE, ROOK_OPEN_FILE, TEMPO, PHASE_ROOK, PHASE_MINOR,
  NO_ATTACKER_SCALE, SCALAR_COUNT
};
inline constexpr int COUNT = SCALARS + SCALAR_COUNT;
}  // namespace param

// The parameter file: magic, version, count, checksum, then the table as 32-bit little-endian.
inline constexpr char PARAM_MAGIC[8] = {'B', 'Q', 'X', 'Q', 'E', 'V', 'A', 'L'};
inline constexpr uint32_t PARAM_VERSION = 1;

std::vector<int32_t> defaultParams();
std::vector<uint8_t> encodeParams(const std::vector<int32_t>& params);
// The range a parameter must lie in (bounds included): *lo and *hi for the parameter at index.
void paramRange(int index, int32_t* lo, int32_t* hi);
// Decodes a parameter file's bytes; on failure (a damaged file, or a value outside its range) returns
// false with a reason.
bool decodeParams(const std::vector<uint8_t>& bytes, std::vector<int32_t>* params, std::string* error);
uint32_t paramChecksum(const uint8_t* data, size_t size);

class Evaluator {
 public:
  Evaluator() { set(defaultParams()); }
  void set(const std::vector<int32_t>& params);
  const std::vector<int32_t>& params() const { return params_; }
  // Score of the position from the side to move's view, in centipawns.
  int evaluate(const Position& pos) const;
  // Material and piece-square tables only (side to move's view): a cheap first guess.
  int quick(const Position& pos) const;

  // Material plus piece-square values per piece and square (Red positive, Black negative).
  int mg[16][256];
  int eg[16][256];

 private:
  int s(param::Scalar k) const { return params_[param::SCALARS + k]; }
  std::vector<int32_t> params_;
};

}  // namespace xq
