// The evaluation: hand-tuned (material, piece-square tables, mobility, king safety and advanced
// pawns), or the network when the engine's network file ("pikafish.nnue") holds one and it is
// switched on. The hand-tuned parameters are a flat table of integers kept in the same file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nnue.h"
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
// Version 2 files go on with the network section (nnue.h); version 1 files end after the table.
inline constexpr char PARAM_MAGIC[8] = {'B', 'Q', 'X', 'Q', 'E', 'V', 'A', 'L'};
inline constexpr uint32_t PARAM_VERSION = 1;
inline constexpr uint32_t PARAM_VERSION_NETWORK = 2;

struct EvalFile {
  std::vector<int32_t> params;
  std::shared_ptr<const Network> network;  // null in a file without one
};

std::vector<int32_t> defaultParams();
// A file of the parameters alone (version 1), or with the network (version 2).
std::vector<uint8_t> encodeParams(const std::vector<int32_t>& params);
std::vector<uint8_t> encodeEvalFile(const std::vector<int32_t>& params, const Network* network);
// Decodes a file of either version; on failure returns false with a reason.
bool decodeEvalFile(const std::vector<uint8_t>& bytes, EvalFile* out, std::string* error);
// Reads and decodes the file at path (a regular file only: a folder or a device would fail or never
// end); on failure returns false with a reason ("cannot be read", or the decoder's).
bool readEvalFile(const std::string& path, EvalFile* out, std::string* error);
// The range a parameter must lie in (bounds included): *lo and *hi for the parameter at index.
void paramRange(int index, int32_t* lo, int32_t* hi);
// Decodes the parameters of a file of either version; on failure (a damaged file, or a value outside
// its range) returns false with a reason.
bool decodeParams(const std::vector<uint8_t>& bytes, std::vector<int32_t>* params, std::string* error);
uint32_t paramChecksum(const uint8_t* data, size_t size);

class Evaluator {
 public:
  Evaluator() { set(defaultParams()); }
  void set(const std::vector<int32_t>& params);
  const std::vector<int32_t>& params() const { return params_; }
  void setNetwork(std::shared_ptr<const Network> network) { network_ = std::move(network); }
  const Network* network() const { return network_.get(); }
  // Whether the network evaluates when there is one (otherwise the hand-tuned evaluation does).
  void useNetwork(bool on) { useNetwork_ = on; }
  bool networkActive() const { return network_ && useNetwork_; }
  // The vector instructions for the network (when the machine has them), or the scalar code.
  void setSimd(bool on) { simd_ = on && haveAvx2(); }
  bool simd() const { return simd_; }
  // Score of the position from the side to move's view, in centipawns. A search thread passes its
  // cache of accumulators, so that the network's first layer follows the moves.
  int evaluate(const Position& pos, NetCache* cache = nullptr) const;
  int evaluateHandTuned(const Position& pos) const;
  // Material and piece-square tables only (side to move's view): a cheap first guess.
  int quick(const Position& pos) const;

  // Material plus piece-square values per piece and square (Red positive, Black negative).
  int mg[16][256];
  int eg[16][256];

 private:
  int s(param::Scalar k) const { return params_[param::SCALARS + k]; }
  std::vector<int32_t> params_;
  std::shared_ptr<const Network> network_;
  bool useNetwork_ = true;
  bool simd_ = haveAvx2();
};

}  // namespace xq
