// The board-recognition pipeline: geometry, tensors and the decoding of the two models' outputs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "recognition/image.h"
#include "recognition/outcome.h"

namespace brenquist::recognition {

struct Pt {
  double x = 0, y = 0;
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A float32 tensor in row-major order with its shape.
struct Tensor {
  std::vector<int64_t> shape;
  std::vector<float> data;
};

// The layout classes, in the order of the layout model's 16 outputs per intersection.
inline constexpr std::array<const char*, 16> kLayoutLabels = {".", "x", "K", "A", "B", "N", "R", "C",
                                                              "P", "k", "a", "b", "n", "r", "c", "p"};

inline constexpr int kPoseSize = 256;
inline constexpr int kLayoutWidth = 280, kLayoutHeight = 315;
inline constexpr int kWarpWidth = 450, kWarpHeight = 500;
inline constexpr int kBoardWidth = 400, kBoardHeight = 450, kBoardLeft = 25, kBoardTop = 25;
inline constexpr double kMinConfidence = 0.05;
// A found grid whose side ratio (grid_aspect) is off by more than this factor is read square-celled too.
inline constexpr double kAspectTolerance = 1.05;
inline constexpr size_t kLayoutLogits = 90 * 16;

// Bilinear sample with a black border.
Rgb sample_rgb(const RgbImage& img, double x, double y);
// Pixel-centre bilinear resize. Refuses a source with a side of one pixel.
Outcome<RgbImage> resize_bilinear(const RgbImage& img, uint32_t new_width, uint32_t new_height);
// ImageNet-normalised float tensor [1, 3, height, width].
Tensor to_nchw(const RgbImage& img);

// Gauss–Jordan elimination with partial pivoting on an n × (n + 1) augmented matrix (row-major).
// Fails with "singular" on a pivot below 1e-12.
Outcome<std::vector<double>> gauss_jordan(std::vector<double> m, int n);

// Half-away-from-zero rounding of the downscale, and the size it gives.
struct Size {
  uint32_t width = 0, height = 0;
};
// Pictures whose longer side is this many pixels or more are downscaled to 1600 on that side.
inline constexpr uint32_t kDownscaleFrom = 1601;
// The size after the downscale (the same size when the longer side is 1600 or less).
Size downscaled_size(uint32_t w, uint32_t h);
// Decodes the bytes and downscales the picture to the size downscaled_size gives for the whole picture
// (recognition itself samples decode_frame's pixels instead). A large JPEG is decoded at a reduced
// scale first (see decode_image_reduced), so its pixels are filtered rather than sampled from the
// full-size picture.
// A decoder's error comes back as "image_unreadable: " + its message.
Outcome<RgbImage> decode_downscaled(std::span<const uint8_t> image_bytes);

// What recognition samples: the decoded pixels and the size of the downscaled picture they stand for.
// When the two differ (a large picture), a sample at point (x, y) of the downscaled picture is taken at
// the pixels' point ((x + 0.5)·w/W − 0.5, (y + 0.5)·h/H − 0.5), where resize_bilinear would have put it,
// so the whole picture is never resized; only the points the crops need are computed.
struct Frame {
  RgbImage pixels;
  Size size;
};
// decode_downscaled without its resize; the same errors.
Outcome<Frame> decode_frame(std::span<const uint8_t> image_bytes);
// sample_rgb at a point of the downscaled picture: black outside it, as sample_rgb is.
Rgb sample_frame(const Frame& frame, double x, double y);

// The affine map of the pose crop (crop = A · image), with its inverse.
struct Affine {
  double a, b, c, d, e, f;
  double det;
  Pt inverse(double u, double v) const;
};
Outcome<Affine> pose_affine(uint32_t w, uint32_t h);
// The map that fills the crop with the square of this side centred on (cx, cy); pose_affine is the
// square of 1.25 times the picture's longer side centred on the picture.
Outcome<Affine> square_affine(double cx, double cy, double side);
RgbImage pose_crop(const RgbImage& img, const Affine& affine);
RgbImage pose_crop(const Frame& frame, const Affine& affine);

// SimCC corner decoding of the pose model's outputs.
struct Corners {
  std::array<Pt, 4> points;
  std::array<float, 4> confidences;
  float board_confidence;  // NaN when no keypoint has a usable confidence
};
Outcome<Corners> decode_corners(const std::vector<Tensor>& outputs, const Affine& affine);
// A pose model trained to look at the grid again says so in a third output: the side of the closer
// look's square, as a multiple of the found corners' larger extent (absent: one look only).
std::optional<double> closer_look_scale(const std::vector<Tensor>& outputs);
// The closer look's square around the corners: centred on their mean, its side scale times the larger of
// their horizontal and vertical extents.
Outcome<Affine> closer_look_affine(const std::array<Pt, 4>& corners, double scale);
// The grid's side ratio: its side edges against its top and bottom edges, divided by 9/8, so 1 for a grid
// of square cells seen square-on (corners in the order top-left, top-right, bottom-left, bottom-right).
double grid_aspect(const std::array<Pt, 4>& corners);
// The corners with the grid's side ratio made 1 by moving the less sure end: the bottom (or top) two
// corners along the side edges when the grid is too tall, the right (or left) two along the top and
// bottom edges when it is too wide.
std::array<Pt, 4> squared_corners(const Corners& corners);
// The index of the largest value; ties go to the lowest index.
size_t argmax(std::span<const float> values);

// Homography from the image to the canonical board, and its inverse.
struct Homography {
  std::array<double, 9> h;
  std::array<double, 9> inv;
};
Outcome<Homography> board_homography(const std::array<Pt, 4>& corners);
RgbImage warp_board(const RgbImage& img, const Homography& hom);  // 450 × 500
RgbImage board_crop(const RgbImage& warped);                       // 400 × 450 from (25, 25)
// board_crop(warp_board(...)) of the frame, warping only the pixels the crop keeps.
RgbImage warped_board_crop(const Frame& frame, const Homography& hom);

struct Layout {
  std::array<std::array<std::string, 9>, 10> labels;
  std::array<std::array<double, 9>, 10> scores;
};
Outcome<Layout> classify_layout(const std::vector<Tensor>& outputs);

struct CellFeatures {
  std::array<std::array<double, 9>, 10> luma;
  std::array<std::array<double, 9>, 10> redness;
};
CellFeatures cell_features(const RgbImage& board);  // on the 400 × 450 board crop

// The whole pipeline. The reply is a RecognizeResult (keys in their fixed order) or an error text.
Outcome<nlohmann::ordered_json> recognize_xiangqi_board_sync(std::span<const uint8_t> image_bytes,
                                                             const std::string& pose_path,
                                                             const std::string& layout_path);

}  // namespace brenquist::recognition
