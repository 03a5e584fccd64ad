// A small writer of ONNX model files (the protobuf wire format encoded by hand), for test and benchmark
// stand-ins of the two board-recognition models. Nothing of the real models is used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brenquist::onnx_test_models {

enum class ElemType : int32_t { Float = 1, Int64 = 7 };

struct TensorInit {
  std::string name;
  std::vector<int64_t> dims;
  ElemType type = ElemType::Float;
  std::vector<float> floats;    // for Float
  std::vector<int64_t> ints;    // for Int64
};

struct Attribute {
  enum class Kind { Int, Ints, Tensor } kind = Kind::Int;
  std::string name;
  int64_t i = 0;
  std::vector<int64_t> ints;
  TensorInit tensor;
};

struct Node {
  std::string op_type;
  std::vector<std::string> inputs, outputs;
  std::vector<Attribute> attributes;
};

struct ValueInfo {
  std::string name;
  ElemType type = ElemType::Float;
  std::vector<int64_t> dims;  // -1 for a symbolic dimension
};

struct Graph {
  std::string name = "graph";
  std::vector<Node> nodes;
  std::vector<TensorInit> initializers;
  std::vector<ValueInfo> inputs, outputs;
};

// The serialised ModelProto (IR version 8, default opset 13).
std::string encode_model(const Graph& graph);
void write_model(const std::filesystem::path& path, const Graph& graph);

// Attribute helpers.
Attribute attr_int(std::string name, int64_t v);
Attribute attr_ints(std::string name, std::vector<int64_t> v);
Attribute attr_tensor(std::string name, TensorInit t);

}  // namespace brenquist::onnx_test_models
