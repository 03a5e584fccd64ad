// The evaluation network: sparse piece-square inputs seen from each side, a first layer whose
// sums (the accumulator, int16) are kept up to date move by move, then clipped ReLU and two small
// int8 layers to one output in centipawns. Beside the layers, a linear term (one int32 weight per
// input, summed like the accumulator) carries material and piece-square values, which the clipped
// layers could not represent over the whole range of material balances.
//
// Inputs of a side's view: (own or enemy piece, type 1-7) x 90 squares, with the ranks counted
// from that side's back rank. The two views of the position, the side to move's first, are
// concatenated after the first layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "position.h"

namespace xq {

namespace net {
inline constexpr int INPUTS = 2 * 7 * 90;  // 1260
inline constexpr int HIDDEN = 128;         // first layer, per side's view
inline constexpr int L2 = 32;
inline constexpr int L3 = 32;
// Fixed-point scales: first-layer values and activations are x127 (activations 0-127), weights of
// the int8 layers x128, of the output x1024.
inline constexpr int ACT_ONE = 127;
inline constexpr int WEIGHT_SHIFT = 7;
// First-layer weights and biases are bounded so that a bias plus 32 pieces fits an int16.
inline constexpr int FT_LIMIT = 992;
// Biases of the later layers and the linear weights stay far inside an int32 sum.
inline constexpr int BIAS_LIMIT = 1 << 24;

// The section of the network file that holds the network (after the hand-crafted parameters).
inline constexpr char MAGIC[8] = {'B', 'Q', 'X', 'Q', 'N', 'N', 'U', 'E'};
inline constexpr uint32_t VERSION = 1;
inline constexpr int HEADER_BYTES = 8 + 4 + 4 * 6 + 32 + 4 + 4;
inline constexpr int PAYLOAD_BYTES = HIDDEN * 2 + INPUTS * HIDDEN * 2 + INPUTS * 4 + L2 * 4 + L2 * 2 * HIDDEN + L3 * 4 + L3 * L2 + 4 + L3 * 2;

// The input of a piece of side `side` and type `type` on square s, seen from `view`.
inline int feature(Side view, Side side, PieceType type, int s) {
  const int rank = view == RED ? rankOf(s) : 9 - rankOf(s);
  return ((side == view ? 0 : 7) + type - 1) * 90 + rank * 9 + fileOf(s);
}
}  // namespace net

struct alignas(32) Accumulator {
  int16_t v[2][net::HIDDEN];  // by view: Red's, Black's
  int32_t linear[2];          // the linear term's sum, by view
};

struct Network {
  alignas(32) int16_t ftBias[net::HIDDEN];
  alignas(32) int16_t ftWeight[net::INPUTS][net::HIDDEN];
  int32_t linearWeight[net::INPUTS];  // in output units (127 x 1024 = 1.0)
  alignas(32) int32_t l1Bias[net::L2];
  alignas(32) int8_t l1Weight[net::L2][2 * net::HIDDEN];
  alignas(32) int32_t l2Bias[net::L3];
  alignas(32) int8_t l2Weight[net::L3][net::L2];
  int32_t outBias;
  int16_t outWeight[net::L3];
  // Centipawns = output x outScale / (127 x 1024), the scale from the file's header.
  int32_t outScale = 0;
  std::string description;
};

// Whether the machine runs AVX2 (the vector path); the scalar path works everywhere.
bool haveAvx2();

// The first layer's sums of every piece on the board, for both views.
void refreshAccumulator(const Network& n, const Position& pos, Accumulator& acc, bool simd);
// acc = from, with `removed` inputs taken out and `added` ones put in, in the given view.
void updateAccumulator(const Network& n, const Accumulator& from, Accumulator& acc, Side view, const int* removed,
                       int nRemoved, const int* added, int nAdded, bool simd);
// The network's score in centipawns from the side to move's view.
int networkOutput(const Network& n, const Accumulator& acc, Side stm, bool simd);

// Accumulators of the positions along the current line of one search thread, indexed by game ply:
// an evaluation starts from the nearest earlier ply whose accumulator is still that of the
// position reached then, and applies the moves since (at most a few), or sums the board afresh.
class NetCache {
 public:
  NetCache();
  // Forgets every accumulator (a new search, or a new network).
  void clear();
  const Accumulator& accumulator(const Network& n, const Position& pos, bool simd);
  // Full refreshes done so far (for tests of the incremental path).
  uint64_t refreshes() const { return refreshes_; }

 private:
  static constexpr int MAX_LINE = 256;  // plies held before the table grows
  static constexpr int MAX_REPLAY = 8;  // moves replayed at most before a fresh sum is cheaper
  struct Entry {
    Accumulator acc;
    uint64_t key = 0;
    bool valid = false;
  };
  std::vector<Entry> entries_;
  uint64_t refreshes_ = 0;
};

// The network section: decoded from bytes (header, checksum, sizes, value ranges) or encoded.
bool decodeNetwork(const uint8_t* data, size_t size, std::shared_ptr<Network>* out, std::string* error);
std::vector<uint8_t> encodeNetwork(const Network& n);

}  // namespace xq
