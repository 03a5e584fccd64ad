// recognition_eval [--threads N] <pose.onnx> <layout.onnx> <set folder> [replies.jsonl]: runs the whole
// recognition of every picture of a rendered set (tools/recognition-models/make_set.py writes one, with
// labels.json) and prints, per kind of picture: boards fully correct, squares correct, corner error and
// time per picture, all on the raw grid. A square labelled "x" counts as empty, as the interface reads
// it; the points a label lists as `hidden` (covered by something drawn over the board) are left out.
// With a fourth argument, every picture's truth and reply go there, one JSON object a line, for the
// interface's post-processing (tools/recognition-models/postprocessed.mjs). --threads N runs the models
// on N threads (by default the inference library takes one per core and pins them, so `taskset` alone
// does not make a one-thread measurement).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "recognition/image.h"
#include "recognition/onnx_session.h"
#include "recognition/pipeline.h"

using namespace brenquist::recognition;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Tally {
  int pictures = 0, failed = 0, boards_right = 0;
  long squares = 0, squares_right = 0;
  std::vector<double> corner_px, ms;
};

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argv[0];
  if (argc >= 3 && std::string(argv[1]) == "--threads") {
    bench_hooks::set_inference_threads(std::atoi(argv[2]));
    argc -= 2;
    argv += 2;
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s [--threads N] <pose.onnx> <layout.onnx> <set folder> [replies.jsonl]\n", program);
    return 2;
  }
  const fs::path set = argv[3];
  std::ifstream lf(set / "labels.json");
  if (!lf) {
    std::fprintf(stderr, "no labels.json in %s\n", argv[3]);
    return 2;
  }
  const auto labels = nlohmann::json::parse(lf);
  std::map<std::string, Tally> tallies;
  std::ofstream replies;
  if (argc == 5) replies.open(argv[4]);
  // the first call loads both sessions: keep it out of the times
  if (!labels.empty()) (void)recognize_xiangqi_board_sync(read_bytes(set / labels[0]["file"].get<std::string>()), argv[1], argv[2]);
  for (const auto& item : labels) {
    const auto bytes = read_bytes(set / item["file"].get<std::string>());
    Tally& t = tallies[item["kind"].get<std::string>()];
    ++t.pictures;
    auto r = recognize_xiangqi_board_sync(bytes, argv[1], argv[2]);
    if (replies.is_open()) {
      nlohmann::ordered_json line{{"file", item["file"]}, {"kind", item["kind"]}, {"rows", item["rows"]}};
      if (item.contains("hidden")) line["hidden"] = item["hidden"];
      line["reply"] = r ? *r : nlohmann::ordered_json(nullptr);
      line["error"] = r ? std::string() : r.error();
      replies << line.dump() << "\n";
    }
    if (!r) {
      ++t.failed;
      t.squares += 90 - long(item.value("hidden", nlohmann::json::array()).size());
      continue;
    }
    const auto& j = *r;
    t.ms.push_back(j["processingTimeMs"].get<double>());
    // points the picture hides (under a popup drawn over the board) are left out: no reader sees them
    bool hidden[10][9] = {};
    for (const auto& rc : item.value("hidden", nlohmann::json::array())) hidden[rc[0].get<int>()][rc[1].get<int>()] = true;
    int right = 0, seen = 0;
    for (int row = 0; row < 10; ++row)
      for (int col = 0; col < 9; ++col) {
        if (hidden[row][col]) continue;
        std::string got = j["layout"][row][col].get<std::string>();
        if (got == "x") got = ".";
        right += got == std::string(1, item["rows"][row].get<std::string>()[col]);
        ++seen;
      }
    t.squares += seen;
    t.squares_right += right;
    t.boards_right += right == seen;
    // corners come back in the pixels of the downscaled picture
    auto img = decode_image(bytes);
    const double scale = img ? double(downscaled_size(img->width, img->height).width) / img->width : 1.0;
    for (int k = 0; k < 4; ++k)
      t.corner_px.push_back(std::hypot(j["corners"][k]["x"].get<double>() - item["corners"][k][0].get<double>() * scale,
                                       j["corners"][k]["y"].get<double>() - item["corners"][k][1].get<double>() * scale));
  }
  std::printf("%-11s %8s %7s %14s %15s %17s %12s\n", "kind", "pictures", "failed", "boards right %", "squares right %",
              "corner px median", "ms median");
  for (const auto& [kind, t] : tallies)
    std::printf("%-11s %8d %7d %14.1f %15.2f %17.1f %12.1f\n", kind.c_str(), t.pictures, t.failed,
                100.0 * t.boards_right / std::max(1, t.pictures), 100.0 * t.squares_right / std::max(1L, t.squares),
                median(t.corner_px), median(t.ms));
  return 0;
}
