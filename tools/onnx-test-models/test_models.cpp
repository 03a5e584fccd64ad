#include "test_models.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace brenquist::onnx_test_models {

void write_constant_model(const std::filesystem::path& path, const std::vector<int64_t>& input_dims,
                          const std::vector<ConstOutput>& outputs) {
  Graph g;
  // Declared so that callers can feed an image of the expected shape; no node reads it.
  g.inputs.push_back({"input", ElemType::Float, input_dims});
  for (const auto& o : outputs) {
    TensorInit t;
    t.name = o.name + "_value";
    t.dims = o.dims;
    t.type = o.type;
    t.floats = o.floats;
    t.ints = o.ints;
    g.nodes.push_back({"Constant", {}, {o.name}, {attr_tensor("value", t)}});
    g.outputs.push_back({o.name, o.type, o.dims});
  }
  write_model(path, g);
}

std::vector<float> simcc_bins(const std::array<int, 4>& peaks, const std::array<float, 4>& peak_values, int n,
                              float background) {
  std::vector<float> v(size_t(4) * n, background);
  // Keypoint k owns the slice starting at k * n: with n = 512, a peak at 160 for k = 2 lands at
  // 1184. Each peak must lie in 0..n-1, as nothing checks it here.
  for (int k = 0; k < 4; ++k) v[size_t(k) * n + peaks[k]] = peak_values[k];
  return v;
}

void write_pose_model(const std::filesystem::path& path, const std::vector<float>& x_bins,
                      const std::vector<float>& y_bins, std::optional<float> closer_look) {
  // The bin count per keypoint is derived from the data, so x and y may differ; each vector's
  // length must be a multiple of 4.
  std::vector<ConstOutput> outputs = {{"simcc_x", {1, 4, int64_t(x_bins.size() / 4)}, ElemType::Float, x_bins, {}},
                                      {"simcc_y", {1, 4, int64_t(y_bins.size() / 4)}, ElemType::Float, y_bins, {}}};
  // Tests presence, not value: a closer_look of 0 still adds the third output.
  if (closer_look) outputs.push_back({"closer_look", {1}, ElemType::Float, {*closer_look}, {}});
  write_constant_model(path, {1, 3, 256, 256}, outputs);
}

std::vector<float> layout_logits(const std::array<std::string, 10>& rows, float high, float low) {
  // A label's position here is its class index, '.' being 0 and 'p' 15, so reordering the string
  // changes the meaning of the logits.
  static const std::string labels = ".xKABNRCPkabnrcp";
  std::vector<float> v(90 * 16, low);
  for (int r = 0; r < 10; ++r) {
    if (rows[r].size() != 9) throw std::invalid_argument("a row needs 9 labels");
    for (int c = 0; c < 9; ++c) {
      auto cls = labels.find(rows[r][c]);
      if (cls == std::string::npos) throw std::invalid_argument("unknown label");
      // Cells run row by row with 16 classes each: 'K' (class 2) at row 9, column 4 sets (81 + 4)
      // * 16 + 2 = 1362.
      v[size_t(r * 9 + c) * 16 + cls] = high;
    }
  }
  return v;
}

void write_layout_model(const std::filesystem::path& path, const std::vector<float>& logits,
                        const std::vector<int64_t>& dims) {
  write_constant_model(path, {1, 3, 315, 280}, {{"logits", dims, ElemType::Float, logits, {}}});
}

namespace {

// A fixed pseudo-random sequence (so the stand-ins are the same on every machine).
struct Lcg {
  uint64_t s;
  float next(float scale) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 24 bits of the state fit a float exactly, giving a value from -scale up to but not
    // including scale.
    return (float((s >> 40) & 0xffffff) / float(0x1000000) - 0.5f) * 2.0f * scale;
  }
};

TensorInit random_tensor(const std::string& name, std::vector<int64_t> dims, Lcg& rng, float scale) {
  TensorInit t;
  t.name = name;
  t.dims = std::move(dims);
  size_t n = 1;
  for (int64_t d : t.dims) n *= size_t(d);
  t.floats.resize(n);
  for (auto& f : t.floats) f = rng.next(scale);
  return t;
}

// Appends conv → relu; returns the output name.
std::string conv_relu(Graph& g, Lcg& rng, const std::string& in, int cin, int cout, int stride, int idx) {
  // All names derive from idx, so it must be unique within a graph.
  const std::string w = "conv" + std::to_string(idx) + ".w", b = "conv" + std::to_string(idx) + ".b";
  g.initializers.push_back(random_tensor(w, {cout, cin, 3, 3}, rng, 0.08f));
  g.initializers.push_back(random_tensor(b, {cout}, rng, 0.01f));
  const std::string c = "c" + std::to_string(idx), r = "r" + std::to_string(idx);
  // With a 3×3 kernel and padding 1, stride 1 keeps the size and stride 2 halves it, rounding up:
  // 315 becomes 158.
  g.nodes.push_back({"Conv", {in, w, b}, {c},
                     {attr_ints("kernel_shape", {3, 3}), attr_ints("strides", {stride, stride}),
                      attr_ints("pads", {1, 1, 1, 1})}});
  g.nodes.push_back({"Relu", {c}, {r}, {}});
  return r;
}

// Maps the [1, cin] features to [1, out] and reshapes them; the product of shape must equal out.
// The final tensor carries `name` itself, which lets callers list it as a graph output.
std::string head(Graph& g, Lcg& rng, const std::string& feat, int cin, int out, const std::string& name,
                  const std::vector<int64_t>& shape) {
  const std::string w = name + ".w", b = name + ".b", s = name + ".shape", y = name + ".flat";
  g.initializers.push_back(random_tensor(w, {out, cin}, rng, 0.05f));
  g.initializers.push_back(random_tensor(b, {out}, rng, 0.01f));
  TensorInit st;
  st.name = s;
  st.dims = {int64_t(shape.size())};
  st.type = ElemType::Int64;
  st.ints = shape;
  g.initializers.push_back(st);
  // transB lets the weights be stored as [out, cin].
  g.nodes.push_back({"Gemm", {feat, w, b}, {y}, {attr_int("transB", 1)}});
  g.nodes.push_back({"Reshape", {y, s}, {name}, {}});
  return name;
}

// Averages each channel to one number, so heads depend on the channel count and not on the image
// size. The fixed tensor names allow one call per graph.
std::string pooled(Graph& g, const std::string& in) {
  g.nodes.push_back({"GlobalAveragePool", {in}, {"gap"}, {}});
  g.nodes.push_back({"Flatten", {"gap"}, {"feat"}, {attr_int("axis", 1)}});
  return "feat";
}

}  // namespace

void write_pose_standin(const std::filesystem::path& path) {
  Graph g;
  Lcg rng{0x5eed0001};
  g.inputs.push_back({"input", ElemType::Float, {1, 3, 256, 256}});
  std::string x = "input";
  const int chans[] = {3, 32, 64, 128, 256, 384};
  for (int i = 0; i < 5; ++i) x = conv_relu(g, rng, x, chans[i], chans[i + 1], 2, i);
  std::string f = pooled(g, x);
  head(g, rng, f, 384, 4 * kPoseBins, "simcc_x", {1, 4, kPoseBins});
  head(g, rng, f, 384, 4 * kPoseBins, "simcc_y", {1, 4, kPoseBins});
  g.outputs.push_back({"simcc_x", ElemType::Float, {1, 4, kPoseBins}});
  g.outputs.push_back({"simcc_y", ElemType::Float, {1, 4, kPoseBins}});
  write_model(path, g);
}

void write_layout_standin(const std::filesystem::path& path) {
  Graph g;
  Lcg rng{0x5eed0002};
  g.inputs.push_back({"input", ElemType::Float, {1, 3, 315, 280}});
  std::string x = "input";
  const int chans[] = {3, 32, 64, 128, 256, 512};
  for (int i = 0; i < 5; ++i) x = conv_relu(g, rng, x, chans[i], chans[i + 1], 2, i);
  // Stride 1 keeps the 10 × 9 map; this layer's 512 * 1024 * 9 weights, about 19 MB as floats,
  // make up most of the file.
  x = conv_relu(g, rng, x, 512, 1024, 1, 5);
  std::string f = pooled(g, x);
  head(g, rng, f, 1024, 1440, "logits", {1, 90, 16});
  g.outputs.push_back({"logits", ElemType::Float, {1, 90, 16}});
  write_model(path, g);
}

void pad_model_to(const std::filesystem::path& path, uint64_t size) {
  const uint64_t have = std::filesystem::file_size(path);
  auto varint_len = [](uint64_t v) {
    uint64_t n = 1;
    while (v >= 0x80) v >>= 7, ++n;
    return n;
  };
  // tag byte + length varint + payload = size - have
  for (uint64_t len_bytes = 1; len_bytes <= 5; ++len_bytes) {
    // Keeps the unsigned subtraction from wrapping; longer prefixes would fit even less.
    if (have + 1 + len_bytes > size) break;
    const uint64_t payload = size - have - 1 - len_bytes;
    if (varint_len(payload) != len_bytes) continue;
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f.put(char(0x32));  // field 6, length-delimited
    for (uint64_t v = payload; ; ) {
      // Low seven bits go first, with the high bit set while more follow: 197 becomes 0xC5 0x01.
      uint8_t b = uint8_t(v & 0x7f);
      v >>= 7;
      f.put(char(v ? (b | 0x80) : b));
      if (!v) break;
    }
    const std::string spaces(1 << 16, ' ');
    for (uint64_t left = payload; left > 0;) {
      const uint64_t n = std::min<uint64_t>(left, spaces.size());
      f.write(spaces.data(), std::streamsize(n));
      left -= n;
    }
    if (!f) throw std::runtime_error("cannot pad " + path.string());
    return;
  }
  throw std::invalid_argument("cannot pad " + path.string() + " to " + std::to_string(size) + " bytes");
}

void write_all(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // Corners at bins chosen in the middle of the crop, confident.
  write_pose_model(dir / "pose.onnx", simcc_bins({160, 352, 160, 352}, {0.9f, 0.9f, 0.9f, 0.9f}),
                   simcc_bins({140, 140, 372, 372}, {0.9f, 0.9f, 0.9f, 0.9f}));
  write_layout_model(dir / "layout.onnx",
                     layout_logits({"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p", ".........",
                                    ".........", "P.P.P.P.P", ".C.....C.", ".........", "RNBAKABNR"}));
  // Broken variants.
  write_constant_model(dir / "pose_one_output.onnx", {1, 3, 256, 256},
                       {{"simcc_x", {1, 4, kPoseBins}, ElemType::Float, std::vector<float>(4 * kPoseBins, 0.5f), {}}});
  // One value short of the 90 * 16 = 1440 a full board needs.
  write_layout_model(dir / "layout_short.onnx", std::vector<float>(1439, 0.0f), {1, 1439});
  write_constant_model(dir / "layout_int64.onnx", {1, 3, 315, 280},
                       {{"logits", {1, 1440}, ElemType::Int64, {}, std::vector<int64_t>(1440, 1)}});
  {
    std::ofstream f(dir / "garbage.onnx", std::ios::binary | std::ios::trunc);
    Lcg rng{42};
    // Values stay within -127..126, so each fits a char, and the fixed seed repeats the same bytes
    // on every run.
    for (int i = 0; i < 4096; ++i) f.put(char(int(rng.next(127.0f))));
  }
  write_pose_standin(dir / "pose_standin.onnx");
  write_layout_standin(dir / "layout_standin.onnx");
}

}  // namespace brenquist::onnx_test_models
