#include "nnue.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace xq {

using namespace net;

bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// ---------------------------------------------------------------------------------------------
// First layer

// Integer sums wrap like the vector instructions do; the value bounds keep true sums in range.
static inline int16_t wrap16(int v) { return int16_t(uint16_t(v)); }

static void updateScalar(const int16_t* from, int16_t* to, const int16_t* const* sub, int ns, const int16_t* const* add,
                         int na) {
  for (int i = 0; i < HIDDEN; ++i) {
    int v = from[i];
    for (int k = 0; k < ns; ++k) v -= sub[k][i];
    for (int k = 0; k < na; ++k) v += add[k][i];
    to[i] = wrap16(v);
  }
}

__attribute__((target("avx2"))) static void updateAvx2(const int16_t* from, int16_t* to, const int16_t* const* sub, int ns,
                                                       const int16_t* const* add, int na) {
  for (int i = 0; i < HIDDEN; i += 16) {
    __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(from + i));
    for (int k = 0; k < ns; ++k) x = _mm256_sub_epi16(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(sub[k] + i)));
    for (int k = 0; k < na; ++k) x = _mm256_add_epi16(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(add[k] + i)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(to + i), x);
  }
}

static void update(const int16_t* from, int16_t* to, const int16_t* const* sub, int ns, const int16_t* const* add, int na,
                   bool simd) {
  if (simd) updateAvx2(from, to, sub, ns, add, na);
  else updateScalar(from, to, sub, ns, add, na);
}

void refreshAccumulator(const Network& n, const Position& pos, Accumulator& acc, bool simd) {
  for (int view = 0; view < 2; ++view) {
    const int16_t* rows[32];
    int count = 0;
    std::memcpy(acc.v[view], n.ftBias, sizeof n.ftBias);
    acc.linear[view] = 0;
    for (int side = 0; side < 2; ++side)
      for (int t = KING; t <= PAWN; ++t) {
        const uint8_t* list = pos.squares(Side(side), PieceType(t));
        const int c = std::min(pos.pieceCount(Side(side), PieceType(t)), 16);
        for (int i = 0; i < c; ++i) {
          const int f = feature(Side(view), Side(side), PieceType(t), list[i]);
          rows[count++] = n.ftWeight[f];
          acc.linear[view] += n.linearWeight[f];
          // Added in groups of eight, so a board of any size fits the buffer.
          if (count == 8) {
            update(acc.v[view], acc.v[view], nullptr, 0, rows, count, simd);
            count = 0;
          }
        }
      }
    if (count) update(acc.v[view], acc.v[view], nullptr, 0, rows, count, simd);
  }
}

void updateAccumulator(const Network& n, const Accumulator& from, Accumulator& acc, Side view, const int* removed,
                       int nRemoved, const int* added, int nAdded, bool simd) {
  const int16_t* sub[4];
  const int16_t* add[4];
  int32_t linear = from.linear[view];
  for (int k = 0; k < nRemoved; ++k) sub[k] = n.ftWeight[removed[k]], linear -= n.linearWeight[removed[k]];
  for (int k = 0; k < nAdded; ++k) add[k] = n.ftWeight[added[k]], linear += n.linearWeight[added[k]];
  update(from.v[view], acc.v[view], sub, nRemoved, add, nAdded, simd);
  acc.linear[view] = linear;
}

// ---------------------------------------------------------------------------------------------
// Output layers

static int scaleOutput(const Network& n, const Accumulator& acc, Side stm, int32_t out) {
  const int64_t total = int64_t(out) + acc.linear[stm] - acc.linear[~stm];
  return int(total * n.outScale / (int64_t(ACT_ONE) * 1024));
}

static int outputScalar(const Network& n, const Accumulator& acc, Side stm) {
  uint8_t in[2 * HIDDEN];
  for (int half = 0; half < 2; ++half) {
    const int16_t* v = acc.v[half == 0 ? stm : ~stm];
    for (int i = 0; i < HIDDEN; ++i) in[half * HIDDEN + i] = uint8_t(std::clamp<int>(v[i], 0, ACT_ONE));
  }
  uint8_t h1[L2];
  for (int j = 0; j < L2; ++j) {
    int32_t s = n.l1Bias[j];
    for (int i = 0; i < 2 * HIDDEN; ++i) s += int32_t(in[i]) * n.l1Weight[j][i];
    h1[j] = uint8_t(std::clamp(s >> WEIGHT_SHIFT, 0, ACT_ONE));
  }
  uint8_t h2[L3];
  for (int j = 0; j < L3; ++j) {
    int32_t s = n.l2Bias[j];
    for (int i = 0; i < L2; ++i) s += int32_t(h1[i]) * n.l2Weight[j][i];
    h2[j] = uint8_t(std::clamp(s >> WEIGHT_SHIFT, 0, ACT_ONE));
  }
  int32_t out = n.outBias;
  for (int i = 0; i < L3; ++i) out += int32_t(h2[i]) * n.outWeight[i];
  return scaleOutput(n, acc, stm, out);
}

__attribute__((target("avx2"))) static inline int32_t hsum(__m256i v) {
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  return _mm_cvtsi128_si32(s);
}

// Dot products of unsigned 8-bit inputs with signed 8-bit weight rows (pairs never saturate: at
// most 2 x 127 x 128 in magnitude).
__attribute__((target("avx2"))) static void denseAvx2(const uint8_t* in, int nIn, const int8_t* weights, const int32_t* bias,
                                                      int nOut, uint8_t* out) {
  const __m256i ones = _mm256_set1_epi16(1);
  for (int j = 0; j < nOut; ++j) {
    const int8_t* w = weights + size_t(j) * size_t(nIn);
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < nIn; i += 32) {
      __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(in + i));
      __m256i y = _mm256_load_si256(reinterpret_cast<const __m256i*>(w + i));
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_maddubs_epi16(x, y), ones));
    }
    const int32_t s = hsum(sum) + bias[j];
    out[j] = uint8_t(std::clamp(s >> WEIGHT_SHIFT, 0, ACT_ONE));
  }
}

__attribute__((target("avx2"))) static int outputAvx2(const Network& n, const Accumulator& acc, Side stm) {
  alignas(32) uint8_t in[2 * HIDDEN];
  const __m256i zero = _mm256_setzero_si256();
  for (int half = 0; half < 2; ++half) {
    const int16_t* v = acc.v[half == 0 ? stm : ~stm];
    for (int i = 0; i < HIDDEN; i += 32) {
      __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(v + i));
      __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(v + i + 16));
      // Saturating pack to -128..127 interleaves the 128-bit lanes; the permute restores order.
      __m256i p = _mm256_max_epi8(_mm256_packs_epi16(a, b), zero);
      p = _mm256_permute4x64_epi64(p, 0xD8);
      _mm256_store_si256(reinterpret_cast<__m256i*>(in + half * HIDDEN + i), p);
    }
  }
  alignas(32) uint8_t h1[L2];
  alignas(32) uint8_t h2[L3];
  denseAvx2(in, 2 * HIDDEN, &n.l1Weight[0][0], n.l1Bias, L2, h1);
  denseAvx2(h1, L2, &n.l2Weight[0][0], n.l2Bias, L3, h2);
  int32_t out = n.outBias;
  for (int i = 0; i < L3; ++i) out += int32_t(h2[i]) * n.outWeight[i];
  return scaleOutput(n, acc, stm, out);
}

int networkOutput(const Network& n, const Accumulator& acc, Side stm, bool simd) {
  return simd ? outputAvx2(n, acc, stm) : outputScalar(n, acc, stm);
}

// ---------------------------------------------------------------------------------------------
// Accumulators along the search line

NetCache::NetCache() : entries_(MAX_LINE) {}

void NetCache::clear() {
  for (Entry& e : entries_) e.valid = false;
}

const Accumulator& NetCache::accumulator(const Network& n, const Position& pos, bool simd) {
  const int ply = pos.gamePly();
  if (size_t(ply) >= entries_.size()) entries_.resize(size_t(ply) + MAX_LINE);
  // The nearest ply (this one included) whose accumulator belongs to the position reached then.
  const int maxBack = std::min(ply, MAX_REPLAY);
  int back = 0;
  while (back <= maxBack && !(entries_[size_t(ply - back)].valid && entries_[size_t(ply - back)].key == pos.state(back).key))
    ++back;
  if (back > maxBack) {
    Entry& e = entries_[size_t(ply)];
    refreshAccumulator(n, pos, e.acc, simd);
    e.key = pos.key();
    e.valid = true;
    ++refreshes_;
    return e.acc;
  }
  for (int b = back - 1; b >= 0; --b) {
    const StateInfo& st = pos.state(b);
    const Entry& prev = entries_[size_t(ply - b - 1)];
    Entry& cur = entries_[size_t(ply - b)];
    if (st.move == NO_MOVE) {
      cur.acc = prev.acc;
    } else {
      const int from = fromOf(st.move), to = toOf(st.move);
      const Side mover = sideOf(st.moved);
      for (int view = 0; view < 2; ++view) {
        int removed[2], added[1];
        int nRemoved = 0;
        removed[nRemoved++] = feature(Side(view), mover, typeOf(st.moved), from);
        if (st.captured) removed[nRemoved++] = feature(Side(view), sideOf(st.captured), typeOf(st.captured), to);
        added[0] = feature(Side(view), mover, typeOf(st.moved), to);
        updateAccumulator(n, prev.acc, cur.acc, Side(view), removed, nRemoved, added, 1, simd);
      }
    }
    cur.key = st.key;
    cur.valid = true;
  }
  return entries_[size_t(ply)].acc;
}

// ---------------------------------------------------------------------------------------------
// The network section of the file

namespace {
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int16_t get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
uint32_t fnv1a(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}
constexpr uint32_t FEATURE_SET = 1;  // piece-square inputs from each side's view, ranks from its back rank
}  // namespace

std::vector<uint8_t> encodeNetwork(const Network& n) {
  std::vector<uint8_t> payload;
  payload.reserve(PAYLOAD_BYTES);
  for (int16_t v : n.ftBias) put16(payload, uint16_t(v));
  for (const auto& row : n.ftWeight)
    for (int16_t v : row) put16(payload, uint16_t(v));
  for (int32_t v : n.linearWeight) put32(payload, uint32_t(v));
  for (int32_t v : n.l1Bias) put32(payload, uint32_t(v));
  for (const auto& row : n.l1Weight)
    for (int8_t v : row) payload.push_back(uint8_t(v));
  for (int32_t v : n.l2Bias) put32(payload, uint32_t(v));
  for (const auto& row : n.l2Weight)
    for (int8_t v : row) payload.push_back(uint8_t(v));
  put32(payload, uint32_t(n.outBias));
  for (int16_t v : n.outWeight) put16(payload, uint16_t(v));

  std::vector<uint8_t> out(MAGIC, MAGIC + 8);
  put32(out, VERSION);
  for (uint32_t v : {uint32_t(INPUTS), uint32_t(HIDDEN), uint32_t(L2), uint32_t(L3), uint32_t(n.outScale), FEATURE_SET})
    put32(out, v);
  char text[32] = {};
  std::memcpy(text, n.description.data(), std::min<size_t>(n.description.size(), 31));
  out.insert(out.end(), text, text + 32);
  put32(out, uint32_t(payload.size()));
  put32(out, fnv1a(payload.data(), payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

bool decodeNetwork(const uint8_t* data, size_t size, std::shared_ptr<Network>* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (size < size_t(HEADER_BYTES) || std::memcmp(data, MAGIC, 8) != 0) return fail("no network of this engine");
  if (get32(data + 8) != VERSION) return fail("unsupported network version");
  const uint32_t dims[4] = {get32(data + 12), get32(data + 16), get32(data + 20), get32(data + 24)};
  if (dims[0] != uint32_t(INPUTS) || dims[1] != uint32_t(HIDDEN) || dims[2] != uint32_t(L2) || dims[3] != uint32_t(L3) ||
      get32(data + 32) != FEATURE_SET)
    return fail("unsupported network architecture");
  const int32_t scale = int32_t(get32(data + 28));
  if (scale < 1 || scale > 4096) return fail("network output scale out of range");
  const uint32_t payloadSize = get32(data + 68);
  if (payloadSize != uint32_t(PAYLOAD_BYTES) || size != size_t(HEADER_BYTES) + payloadSize) return fail("network has the wrong size");
  const uint8_t* p = data + HEADER_BYTES;
  if (get32(data + 72) != fnv1a(p, payloadSize)) return fail("network checksum mismatch");

  std::shared_ptr<Network> n(new Network);
  n->outScale = scale;
  n->description.assign(reinterpret_cast<const char*>(data + 36), strnlen(reinterpret_cast<const char*>(data + 36), 32));
  bool inRange = true;
  auto ft = [&](int16_t v) {
    inRange = inRange && v >= -FT_LIMIT && v <= FT_LIMIT;
    return v;
  };
  auto bias = [&](int32_t v) {
    inRange = inRange && v >= -BIAS_LIMIT && v <= BIAS_LIMIT;
    return v;
  };
  for (int16_t& v : n->ftBias) v = ft(get16(p)), p += 2;
  for (auto& row : n->ftWeight)
    for (int16_t& v : row) v = ft(get16(p)), p += 2;
  for (int32_t& v : n->linearWeight) v = bias(int32_t(get32(p))), p += 4;
  for (int32_t& v : n->l1Bias) v = bias(int32_t(get32(p))), p += 4;
  for (auto& row : n->l1Weight)
    for (int8_t& v : row) v = int8_t(*p++);
  for (int32_t& v : n->l2Bias) v = bias(int32_t(get32(p))), p += 4;
  for (auto& row : n->l2Weight)
    for (int8_t& v : row) v = int8_t(*p++);
  n->outBias = bias(int32_t(get32(p)));
  p += 4;
  for (int16_t& v : n->outWeight) v = get16(p), p += 2;
  // The checksum only catches damage: values that could overflow the sums are refused.
  if (!inRange) return fail("network value out of range");
  *out = std::move(n);
  return true;
}

}  // namespace xq
