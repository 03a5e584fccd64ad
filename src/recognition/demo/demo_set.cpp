// Stand-ins of the two recognition models under their real file names and sizes, and a painted board photo that they "recognise". The stand-ins answer constants: the pose
// model always reports the same four corners and the layout model always the same position, so they
// read only this painted board (or any picture whose board happens to lie at those corners). They let
// a local data server offer the models' downloads and the whole recognition road run end to end; the
// real models are a deployment's download.
#include "recognition/demo/demo_set.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "recognition/image.h"
#include "recognition/models.h"
#include "recognition/pipeline.h"
#include "test_models.h"

namespace brenquist::recognition::demo {

namespace rec = brenquist::recognition;
namespace otm = brenquist::onnx_test_models;

namespace {

const std::array<int, 4> kXBins = {160, 352, 160, 352};
const std::array<int, 4> kYBins = {140, 140, 372, 372};
constexpr uint32_t kWidth = 1200, kHeight = 1000;

void fill_disc(rec::RgbImage& img, double cx, double cy, double radius, std::array<uint8_t, 3> c) {
  for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
    for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
      if (x < 0 || y < 0 || x >= int(img.width) || y >= int(img.height)) continue;
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
      uint8_t* p = img.at(uint32_t(x), uint32_t(y));
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
}

rec::Pt intersection(const std::array<rec::Pt, 4>& k, int row, int col) {
  const double a = col / 8.0, b = row / 9.0;
  return {(1 - a) * (1 - b) * k[0].x + a * (1 - b) * k[1].x + (1 - a) * b * k[2].x + a * b * k[3].x,
          (1 - a) * (1 - b) * k[0].y + a * (1 - b) * k[1].y + (1 - a) * b * k[2].y + a * b * k[3].y};
}

void write_board_photo(const std::filesystem::path& path) {
  rec::RgbImage img(kWidth, kHeight);
  for (size_t i = 0; i < img.pixels.size(); i += 3) img.pixels[i] = 236, img.pixels[i + 1] = 205, img.pixels[i + 2] = 150;
  const rec::Size s = rec::downscaled_size(kWidth, kHeight);
  auto aff = rec::pose_affine(s.width, s.height);
  if (!aff) throw std::runtime_error(aff.error());
  const double scale = double(kWidth) / double(s.width);
  std::array<rec::Pt, 4> corners;
  for (int k = 0; k < 4; ++k) {
    rec::Pt p = aff->inverse(kXBins[k] / 2.0, kYBins[k] / 2.0);
    corners[k] = {p.x * scale, p.y * scale};
  }
  // grid lines, then the pieces
  for (int r = 0; r < 10; ++r)
    for (int t = 0; t <= 400; ++t) {
      rec::Pt a = intersection(corners, r, 0), b = intersection(corners, r, 8);
      fill_disc(img, a.x + (b.x - a.x) * t / 400.0, a.y + (b.y - a.y) * t / 400.0, 1.5, {90, 60, 30});
    }
  for (int c = 0; c < 9; ++c)
    for (int t = 0; t <= 400; ++t) {
      rec::Pt a = intersection(corners, 0, c), b = intersection(corners, 9, c);
      fill_disc(img, a.x + (b.x - a.x) * t / 400.0, a.y + (b.y - a.y) * t / 400.0, 1.5, {90, 60, 30});
    }
  const rec::Pt a = intersection(corners, 0, 0), b = intersection(corners, 0, 8);
  const double radius = 0.42 * std::hypot(b.x - a.x, b.y - a.y) / 8.0;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 9; ++c) {
      const char label = kDemoRows[r][c];
      if (label == '.') continue;
      const bool red = label >= 'A' && label <= 'Z';
      rec::Pt p = intersection(corners, r, c);
      fill_disc(img, p.x, p.y, radius, {245, 232, 200});
      fill_disc(img, p.x, p.y, radius * 0.8, red ? std::array<uint8_t, 3>{210, 30, 30} : std::array<uint8_t, 3>{30, 30, 30});
    }
  auto png = rec::encode_png_rgb(img);
  if (!png) throw std::runtime_error(png.error());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void write_demo_set(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const auto pose = dir / rec::kPoseModelFile;
  const auto layout = dir / rec::kLayoutModelFile;
  otm::write_pose_model(pose, otm::simcc_bins(kXBins, {0.9f, 0.9f, 0.9f, 0.9f}),
                        otm::simcc_bins(kYBins, {0.9f, 0.9f, 0.9f, 0.9f}));
  otm::pad_model_to(pose, kPoseSize);
  otm::write_layout_model(layout, otm::layout_logits(kDemoRows));
  otm::pad_model_to(layout, kLayoutSize);
  write_board_photo(dir / kDemoBoardFile);
}

bool place_trained_models(const std::filesystem::path& from, const std::filesystem::path& dir) {
  const std::array<std::pair<const char*, uint64_t>, 2> models = {{{rec::kPoseModelFile, kPoseSize},
                                                                    {rec::kLayoutModelFile, kLayoutSize}}};
  for (const auto& [name, size] : models)
    if (!std::filesystem::is_regular_file(from / name) || std::filesystem::file_size(from / name) > size) return false;
  for (const auto& [name, size] : models) {
    std::filesystem::copy_file(from / name, dir / name, std::filesystem::copy_options::overwrite_existing);
    if (std::filesystem::file_size(dir / name) < size) otm::pad_model_to(dir / name, size);
  }
  return true;
}

}  // namespace brenquist::recognition::demo
