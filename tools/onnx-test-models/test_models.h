// Small ONNX models with chosen outputs, for the recognition tests, and stand-ins of the real models'
// input shapes and size, for the benchmark.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "onnx_writer.h"

namespace brenquist::onnx_test_models {

inline constexpr int kPoseBins = 512;

struct ConstOutput {
  std::string name;
  std::vector<int64_t> dims;
  ElemType type = ElemType::Float;
  std::vector<float> floats;
  std::vector<int64_t> ints;
};

// A model with one float input of the given shape whose outputs are constants.
void write_constant_model(const std::filesystem::path& path, const std::vector<int64_t>& input_dims,
                          const std::vector<ConstOutput>& outputs);

// SimCC bins of four keypoints: n bins each, `background` everywhere except `peaks[k]`, which holds
// `peak_values[k]`.
std::vector<float> simcc_bins(const std::array<int, 4>& peaks, const std::array<float, 4>& peak_values,
                              int n = kPoseBins, float background = 0.01f);

// A pose model [1,3,256,256] → x bins [1,4,n], y bins [1,4,n], and with closer_look a third output [1]
// holding it (the scale of the second look a trained model asks for).
void write_pose_model(const std::filesystem::path& path, const std::vector<float>& x_bins,
                      const std::vector<float>& y_bins, std::optional<float> closer_look = std::nullopt);

// Layout logits [90 × 16] for a board given as 10 rows of 9 labels ("." "x" or a FEN letter):
// `high` for the board's class, `low` for the others.
std::vector<float> layout_logits(const std::array<std::string, 10>& rows, float high = 4.0f, float low = -1.0f);
// A layout model [1,3,315,280] → logits with the given shape.
void write_layout_model(const std::filesystem::path& path, const std::vector<float>& logits,
                        const std::vector<int64_t>& dims = {1, 90, 16});

// Stand-ins of the real models: the same input shapes and outputs, about the same file size
// (≈11 MB and ≈31 MB), made of convolutions with fixed pseudo-random weights.
void write_pose_standin(const std::filesystem::path& path);
void write_layout_standin(const std::filesystem::path& path);

// Grows a written model file to exactly `size` bytes by appending the model's doc_string field
// (field 6 of ModelProto) filled with spaces; the model itself is unchanged. Throws when the file is
// already larger than `size` minus the field's few header bytes.
void pad_model_to(const std::filesystem::path& path, uint64_t size);

// Writes the whole set into a folder: the files the tests and the benchmark use.
void write_all(const std::filesystem::path& dir);

}  // namespace brenquist::onnx_test_models
