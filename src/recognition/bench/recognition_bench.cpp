// recognition_bench [runs] [threads] [pose.onnx layout.onnx]: the time of each stage of board
// recognition, median of many runs, with the given models or else stand-in models of the original
// models' input shapes and size (written to a temporary folder first). The models run on `threads`
// threads; 0 or none given: the inference library's default, one thread per core, pinned to the cores
// whatever the process's own affinity.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "recognition/image.h"
#include "recognition/onnx_session.h"
#include "recognition/pipeline.h"
#include "test_models.h"

using namespace brenquist::recognition;
namespace fs = std::filesystem;

namespace {

double median_ms(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A 4000 × 3000 photo-like picture: smooth gradients with some texture, so the JPEG is of a usual size.
RgbImage photo(uint32_t w, uint32_t h) {
  RgbImage img(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = uint8_t((x * 255) / w ^ ((x * 7 + y * 3) & 15));
      p[1] = uint8_t((y * 255) / h ^ ((x * 5 + y * 11) & 15));
      p[2] = uint8_t(((x + y) * 127) / (w + h) + ((x * y) & 31));
    }
  return img;
}

template <class T>
T must(Outcome<T> o, const char* what) {
  if (!o) {
    std::fprintf(stderr, "%s failed: %s\n", what, o.error().c_str());
    std::exit(1);
  }
  return std::move(*o);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  if (argc > 2) bench_hooks::set_inference_threads(std::atoi(argv[2]));
  fs::path dir = fs::temp_directory_path() / ("recognition-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string pose = (dir / "pose_standin.onnx").string(), layout = (dir / "layout_standin.onnx").string();
  if (argc > 4) {
    pose = argv[3];
    layout = argv[4];
  } else {
    brenquist::onnx_test_models::write_pose_standin(pose);
    brenquist::onnx_test_models::write_layout_standin(layout);
  }

  const auto jpeg = must(encode_jpeg_rgb(photo(4000, 3000), 90), "encode");
  std::printf("recognition bench: %d runs per stage (median), 4000x3000 JPEG of %zu bytes\n", runs, jpeg.size());
  std::printf("%s models: pose %ju bytes, layout %ju bytes; inference threads: %s\n", argc > 4 ? "given" : "stand-in",
              uintmax_t(fs::file_size(pose)), uintmax_t(fs::file_size(layout)), argc > 2 ? argv[2] : "default");

  RgbImage decoded, scaled, crop, board, small;
  ReducedImage reduced;
  Affine aff{};
  Homography hom{};
  std::vector<Tensor> pose_out, layout_out;
  const double t_decode_full = median_ms(runs, [&] { decoded = must(decode_image(jpeg), "decode"); });
  const double t_decode_reduced =
      median_ms(runs, [&] { reduced = must(decode_image_reduced(jpeg, kDownscaleFrom), "reduced decode"); });
  const Size target = downscaled_size(decoded.width, decoded.height);
  const double t_down_full =
      median_ms(runs, [&] { scaled = must(resize_bilinear(decoded, target.width, target.height), "downscale"); });
  const double t_down_reduced = median_ms(
      runs, [&] { scaled = must(resize_bilinear(reduced.image, target.width, target.height), "downscale"); });
  Frame frame;
  const double t_decode = median_ms(runs, [&] { frame = must(decode_frame(jpeg), "decode"); });
  const double t_crop = median_ms(runs, [&] {
    aff = must(pose_affine(frame.size.width, frame.size.height), "affine");
    crop = pose_crop(frame, aff);
  });
  const Tensor pose_in = to_nchw(crop);
  const double t_pose_load = median_ms(1, [&] { pose_out = must(run_onnx(pose, "pose", pose_in), "pose"); });
  const double t_pose = median_ms(runs, [&] { pose_out = must(run_onnx(pose, "pose", to_nchw(crop)), "pose"); });
  // Corners of a board in the middle of the picture (a stand-in's outputs are not meaningful).
  std::array<Pt, 4> corners = {Pt{400, 250}, Pt{1200, 250}, Pt{400, 1000}, Pt{1200, 1000}};
  const double t_warp = median_ms(runs, [&] {
    hom = must(board_homography(corners), "homography");
    board = warped_board_crop(frame, hom);
  });
  const double t_layout_load = median_ms(1, [&] {
    layout_out = must(run_onnx(layout, "layout", to_nchw(must(resize_bilinear(board, 280, 315), "resize"))), "layout");
  });
  const double t_layout = median_ms(runs, [&] {
    small = must(resize_bilinear(board, kLayoutWidth, kLayoutHeight), "resize");
    layout_out = must(run_onnx(layout, "layout", to_nchw(small)), "layout");
  });
  CellFeatures f{};
  const double t_features = median_ms(runs, [&] { f = cell_features(board); });
  // The whole call on the same JPEG (the stand-in pose model's corners decide how far it gets).
  std::string whole_reply;
  const double t_whole = median_ms(runs, [&] {
    auto r = recognize_xiangqi_board_sync(jpeg, pose, layout);
    whole_reply = r ? "a grid" : r.error();
  });

  std::printf("%-44s %10s\n", "stage", "ms");
  std::printf("%-44s %10.2f\n", "decode 12 MP JPEG in full (4000x3000)", t_decode_full);
  std::printf("%-44s %10.2f\n", "downscale of the full decode to 1600x1200", t_down_full);
  char reduced_label[64];
  std::snprintf(reduced_label, sizeof reduced_label, "decode at reduced scale (%ux%u)", reduced.image.width,
                reduced.image.height);
  std::printf("%-44s %10.2f\n", reduced_label, t_decode_reduced);
  std::printf("%-44s %10.2f\n", "downscale of that to 1600x1200", t_down_reduced);
  std::printf("%-44s %10.2f\n", "decode as recognition does (no resize)", t_decode);
  std::printf("%-44s %10.2f\n", "pose crop 256x256 (affine solve + sampling)", t_crop);
  std::printf("%-44s %10.2f\n", "pose inference (first call, with load)", t_pose_load);
  std::printf("%-44s %10.2f\n", "pose inference (cached session)", t_pose);
  std::printf("%-44s %10.2f\n", "homography + warp of the 400x450 board window", t_warp);
  std::printf("%-44s %10.2f\n", "layout inference (first call, with load)", t_layout_load);
  std::printf("%-44s %10.2f\n", "layout resize 280x315 + inference (cached)", t_layout);
  std::printf("%-44s %10.2f\n", "cell features", t_features);
  std::printf("%-44s %10.2f\n", "total of the cached stages",
              t_decode + t_crop + t_pose + t_warp + t_layout + t_features);
  std::printf("%-44s %10.2f (reply: %s)\n", "whole recognition of the JPEG", t_whole, whole_reply.c_str());
  std::printf("(checksum %.3f)\n", f.luma[0][0] + layout_out[0].data[0] + pose_out[0].data[0]);
  fs::remove_all(dir);
  return 0;
}
