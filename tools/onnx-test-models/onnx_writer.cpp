#include "onnx_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace brenquist::onnx_test_models {
namespace {

// Protobuf wire format: varints and length-delimited fields.
class Pb {
 public:
  void varint(uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(char(uint8_t(v) | 0x80));
      v >>= 7;
    }
    out_.push_back(char(v));
  }
  void tag(int field, int wire) { varint(uint64_t(field) << 3 | uint64_t(wire)); }
  void int_field(int field, int64_t v) {
    tag(field, 0);
    varint(uint64_t(v));
  }
  void bytes_field(int field, const std::string& s) {
    tag(field, 2);
    varint(s.size());
    out_ += s;
  }
  void packed_ints(int field, const std::vector<int64_t>& v) {
    Pb inner;
    for (int64_t x : v) inner.varint(uint64_t(x));
    bytes_field(field, inner.str());
  }
  const std::string& str() const { return out_; }

 private:
  std::string out_;
};

std::string encode_tensor(const TensorInit& t) {
  Pb pb;
  for (int64_t d : t.dims) pb.int_field(1, d);  // dims
  pb.int_field(2, int32_t(t.type));             // data_type
  pb.bytes_field(8, t.name);                    // name
  std::string raw;
  if (t.type == ElemType::Float) {
    raw.resize(t.floats.size() * 4);
    std::memcpy(raw.data(), t.floats.data(), raw.size());
  } else {
    raw.resize(t.ints.size() * 8);
    std::memcpy(raw.data(), t.ints.data(), raw.size());
  }
  pb.bytes_field(9, raw);  // raw_data (little-endian)
  return pb.str();
}

std::string encode_attribute(const Attribute& a) {
  Pb pb;
  pb.bytes_field(1, a.name);
  switch (a.kind) {
    case Attribute::Kind::Int:
      pb.int_field(3, a.i);
      pb.int_field(20, 2);
      break;
    case Attribute::Kind::Tensor:
      pb.bytes_field(5, encode_tensor(a.tensor));
      pb.int_field(20, 4);
      break;
    case Attribute::Kind::Ints:
      for (int64_t v : a.ints) pb.int_field(8, v);
      pb.int_field(20, 7);
      break;
  }
  return pb.str();
}

std::string encode_node(const Node& n, int index) {
  Pb pb;
  for (const auto& s : n.inputs) pb.bytes_field(1, s);
  for (const auto& s : n.outputs) pb.bytes_field(2, s);
  pb.bytes_field(3, n.op_type + "_" + std::to_string(index));
  pb.bytes_field(4, n.op_type);
  for (const auto& a : n.attributes) pb.bytes_field(5, encode_attribute(a));
  return pb.str();
}

std::string encode_value_info(const ValueInfo& v) {
  Pb shape;
  for (size_t i = 0; i < v.dims.size(); ++i) {
    Pb dim;
    if (v.dims[i] >= 0)
      dim.int_field(1, v.dims[i]);
    else
      dim.bytes_field(2, "d" + std::to_string(i));
    shape.bytes_field(1, dim.str());
  }
  Pb tensor_type;
  tensor_type.int_field(1, int32_t(v.type));
  tensor_type.bytes_field(2, shape.str());
  Pb type;
  type.bytes_field(1, tensor_type.str());
  Pb pb;
  pb.bytes_field(1, v.name);
  pb.bytes_field(2, type.str());
  return pb.str();
}

}  // namespace

std::string encode_model(const Graph& g) {
  Pb graph;
  for (size_t i = 0; i < g.nodes.size(); ++i) graph.bytes_field(1, encode_node(g.nodes[i], int(i)));
  graph.bytes_field(2, g.name);
  for (const auto& t : g.initializers) graph.bytes_field(5, encode_tensor(t));
  for (const auto& v : g.inputs) graph.bytes_field(11, encode_value_info(v));
  for (const auto& v : g.outputs) graph.bytes_field(12, encode_value_info(v));

  Pb opset;
  opset.bytes_field(1, "");
  opset.int_field(2, 13);
  Pb model;
  model.int_field(1, 8);                      // ir_version
  model.bytes_field(2, "brenquist-test-models");  // producer_name
  model.bytes_field(7, graph.str());          // graph
  model.bytes_field(8, opset.str());          // opset_import
  return model.str();
}

void write_model(const std::filesystem::path& path, const Graph& graph) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path.string());
  const std::string bytes = encode_model(graph);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

Attribute attr_int(std::string name, int64_t v) {
  Attribute a;
  a.kind = Attribute::Kind::Int;
  a.name = std::move(name);
  a.i = v;
  return a;
}
Attribute attr_ints(std::string name, std::vector<int64_t> v) {
  Attribute a;
  a.kind = Attribute::Kind::Ints;
  a.name = std::move(name);
  a.ints = std::move(v);
  return a;
}
Attribute attr_tensor(std::string name, TensorInit t) {
  Attribute a;
  a.kind = Attribute::Kind::Tensor;
  a.name = std::move(name);
  a.tensor = std::move(t);
  return a;
}

}  // namespace brenquist::onnx_test_models
