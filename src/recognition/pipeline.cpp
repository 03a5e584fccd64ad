/*
 * Turns the bytes of a picture into a JSON reading of a xiangqi board: a label and score for each
 * of 10x9 points, the grid's corners, and the brightness and redness around each point.
 * recognize_xiangqi_board_sync drives it: decode, crop for the pose model, corners, an optional
 * closer look, a homography, the straightened board, the layout model and the colour measurements.
 * Picture coordinates are in the nominal downscaled size (Frame::size), even when the decoded
 * pixels are larger, and sample_frame converts between the two. Steps that can fail return an
 * Outcome, and the driver passes on most failures but ignores those of its optional second
 * attempts. The models run through run_onnx, which holds the only state kept between calls.
 */
#include "recognition/pipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "recognition/onnx_session.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenquist::recognition {

namespace {
// Round half away from zero, then clamp to a byte. (For v in (0, 255) the integer part is exact and
// v − ⌊v⌋ is computed without error, so this equals std::round.)
inline uint8_t to_byte(double v) {
  // Written as a negation so that NaN also gives 0 and never reaches the integer conversion.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  const int i = int(v);
  // For example 2.5 gives 3 and 2.49 gives 2.
  return uint8_t(i + (v - i >= 0.5 ? 1 : 0));
}
}  // namespace

// Blends the four pixels around (x, y), first along x and then along y. The right and lower
// neighbours must exist, so x has to be below width - 1: in an image 4 wide, 2.9 reads columns 2
// and 3, while 3.0 is outside. Outside points and NaN give a default Rgb.
Rgb sample_rgb(const RgbImage& img, double x, double y) {
  if (!(x >= 0) || !(y >= 0) || x >= double(img.width) - 1 || y >= double(img.height) - 1) return {};
  double fx0 = std::floor(x), fy0 = std::floor(y);
  double fx = x - fx0, fy = y - fy0;
  auto x0 = uint32_t(fx0), y0 = uint32_t(fy0);
  const uint8_t* p00 = img.at(x0, y0);
  const uint8_t* p10 = img.at(x0 + 1, y0);
  const uint8_t* p01 = img.at(x0, y0 + 1);
  const uint8_t* p11 = img.at(x0 + 1, y0 + 1);
  uint8_t out[3];
  for (int ch = 0; ch < 3; ++ch) {
    double top = p00[ch] + (double(p10[ch]) - p00[ch]) * fx;
    double bottom = p01[ch] + (double(p11[ch]) - p01[ch]) * fx;
    out[ch] = to_byte(top + (bottom - top) * fy);
  }
  return {out[0], out[1], out[2]};
}

namespace {
// One result row of the resize from its two interpolated source rows: upper + (lower − upper)·fy for
// each of the n values, rounded and clamped as to_byte does (two values at a time where SSE2 is there).
void blend_rows(const double* upper, const double* lower, double fy, uint8_t* out, size_t n) {
  // Shared by both loops: the vector loop takes blocks of eight and the plain loop the rest. For n
  // = 30 that is 24 and then 6.
  size_t k = 0;
#if defined(__SSE2__)
  const __m128d f = _mm_set1_pd(fy), lo = _mm_setzero_pd(), hi = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5);
  // Two values as 32-bit integers in lanes 0 and 1 (lanes 2 and 3 zero). The clamp to [0, 255] gives
  // to_byte's result at both ends; inside, truncation plus one when the exact fraction is ≥ 0.5.
  auto two = [&](size_t at) {
    const __m128d u = _mm_loadu_pd(upper + at), l = _mm_loadu_pd(lower + at);
    // Clamping comes before the conversion, so the integers fit a byte and the packing below never
    // has to saturate.
    const __m128d v = _mm_min_pd(_mm_max_pd(_mm_add_pd(u, _mm_mul_pd(_mm_sub_pd(l, u), f)), lo), hi);
    const __m128i i = _mm_cvttpd_epi32(v);
    const __m128d up = _mm_cmpge_pd(_mm_sub_pd(v, _mm_cvtepi32_pd(i)), half);
    // The comparison gives a 64-bit mask of ones per value. The shuffle keeps 32 bits of each,
    // which read as -1, so subtracting them adds one where the fraction is at least 0.5. The move
    // clears the upper two lanes.
    return _mm_sub_epi32(i, _mm_move_epi64(_mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0))));
  };
  for (; k + 8 <= n; k += 8) {
    const __m128i a = _mm_unpacklo_epi64(two(k), two(k + 2)), b = _mm_unpacklo_epi64(two(k + 4), two(k + 6));
    const __m128i words = _mm_packs_epi32(a, b);
    // Both halves of the packed register hold the same eight bytes; only the low half is stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
  }
#endif
  for (; k < n; ++k) out[k] = to_byte(upper[k] + (lower[k] - upper[k]) * fy);
}
}  // namespace

// An empty target size is not an error and gives an empty image. A source only one pixel wide or
// high is refused, since interpolation needs two neighbours each way.
Outcome<RgbImage> resize_bilinear(const RgbImage& img, uint32_t new_width, uint32_t new_height) {
  if (new_width == 0 || new_height == 0) return RgbImage{};
  if (img.width <= 1 || img.height <= 1)
    return fail("image too thin to resize: " + std::to_string(img.width) + "x" + std::to_string(img.height));
  RgbImage out(new_width, new_height);
  // The margin just over 1 keeps the floor at most side - 2, so the next pixel exists. For a width
  // of 4 the limit is 2.999999, which reads columns 2 and 3.
  const double max_x = double(img.width) - 1.000001, max_y = double(img.height) - 1.000001;
  const double scale_x = double(img.width) / double(new_width);
  const double scale_y = double(img.height) / double(new_height);
  // The clamp keeps every sample strictly inside the source (0 ≤ s < side − 1), so each sample is
  // sample_rgb's interior case, computed with the same expressions in the same order: per channel
  // top = p00 + (p10 − p00)·fx, bottom = p01 + (p11 − p01)·fx, then top + (bottom − top)·fy.
  // The column positions are worked out once per resize, and the horizontal step once per source row:
  // `upper` and `lower` hold rows y0 and y0 + 1 interpolated at every result column, and neighbouring
  // result rows often share a source row.
  std::vector<size_t> col_x(new_width);
  std::vector<double> col_fx(new_width);
  for (uint32_t i = 0; i < new_width; ++i) {
    // Maps pixel centres to pixel centres: from 4 columns to 2 the scale is 2, and results 0 and 1
    // sample at 0.5 and 2.5.
    const double sx = std::clamp(scale_x * (i + 0.5) - 0.5, 0.0, max_x);
    const double fl = std::floor(sx);
    // A byte offset into the row, at three bytes per pixel.
    col_x[i] = size_t(fl) * 3;
    col_fx[i] = sx - fl;
  }
  const size_t n = size_t(new_width) * 3;
  std::vector<double> buffers(2 * n);
  double* upper = buffers.data();
  double* lower = upper + n;
  // The source row each buffer holds; -1 means none yet.
  int64_t upper_y = -1, lower_y = -1;
  auto interpolate_row = [&](uint32_t y, double* dst) {
    const uint8_t* row = img.at(0, y);
    for (uint32_t i = 0; i < new_width; ++i) {
      const uint8_t* p = row + col_x[i];
      const double fx = col_fx[i];
      double* d = dst + size_t(i) * 3;
      for (int ch = 0; ch < 3; ++ch) {
        const double p0 = p[ch], p1 = p[3 + ch];
        d[ch] = p0 + (p1 - p0) * fx;
      }
    }
  };
  for (uint32_t j = 0; j < new_height; ++j) {
    const double sy = std::clamp(scale_y * (j + 0.5) - 0.5, 0.0, max_y);
    const double fly = std::floor(sy);
    const auto y0 = int64_t(fly);
    const double fy = sy - fly;
    // Going down the picture, the old lower row is often the new upper one. When y0 goes from 4 to
    // 5, the buffers swap and only row 6 is computed; when y0 stays the same, neither is.
    if (upper_y != y0) {
      if (lower_y == y0) {
        std::swap(upper, lower);
        std::swap(upper_y, lower_y);
      } else {
        interpolate_row(uint32_t(y0), upper);
        upper_y = y0;
      }
    }
    // Must come after the upper row is settled, because a swap leaves the outdated row in `lower`.
    if (lower_y != y0 + 1) {
      interpolate_row(uint32_t(y0 + 1), lower);
      lower_y = y0 + 1;
    }
    blend_rows(upper, lower, fy, out.at(0, j), n);
  }
  return out;
}

// Rearranges interleaved RGB bytes into three whole planes, one per channel, and normalises each
// with its own mean and deviation. A red of 255 becomes (255 - 123.675) / 58.395, about 2.249. In
// a 2x2 image the green of pixel 1 lands at index 4 + 1 = 5.
Tensor to_nchw(const RgbImage& img) {
  static constexpr float mean[3] = {123.675f, 116.28f, 103.53f};
  static constexpr float stdev[3] = {58.395f, 57.12f, 57.375f};
  Tensor t;
  t.shape = {1, 3, int64_t(img.height), int64_t(img.width)};
  const size_t plane = size_t(img.width) * img.height;
  t.data.resize(plane * 3);
  for (size_t i = 0; i < plane; ++i)
    for (int ch = 0; ch < 3; ++ch) t.data[ch * plane + i] = (float(img.pixels[i * 3 + ch]) - mean[ch]) / stdev[ch];
  return t;
}

// Solves n linear equations. `m` holds n rows of n + 1 values, row by row, with the right-hand
// side last; it is taken by value because the elimination overwrites it.
Outcome<std::vector<double>> gauss_jordan(std::vector<double> m, int n) {
  const int cols = n + 1;
  auto at = [&](int r, int c) -> double& { return m[size_t(r) * cols + c]; };
  for (int i = 0; i < n; ++i) {
    // The row with the largest value in this column becomes the pivot row, which avoids dividing
    // by a zero or tiny number when another row will do.
    int best = i;
    double best_mag = std::abs(at(i, i));
    for (int r = i + 1; r < n; ++r) {
      double mag = std::abs(at(r, i));
      if (mag > best_mag) best = r, best_mag = mag;
    }
    // The negated test also stops on a NaN pivot.
    if (!(best_mag >= 1e-12)) return fail("singular");
    if (best != i)
      for (int c = 0; c < cols; ++c) std::swap(at(i, c), at(best, c));
    // Copied first, because the loop below overwrites at(i, i) with 1 on its first pass; `factor`
    // is copied for the same reason.
    double pivot = at(i, i);
    for (int c = i; c < cols; ++c) at(i, c) /= pivot;
    // Clears the column above the pivot as well as below, so the last column is the solution and
    // no back substitution is needed.
    for (int r = 0; r < n; ++r) {
      if (r == i) continue;
      double factor = at(r, i);
      // Starting at column i is enough: the pivot row is already zero to the left of it.
      for (int c = i; c < cols; ++c) at(r, c) -= factor * at(i, c);
    }
  }
  std::vector<double> x(n);
  for (int k = 0; k < n; ++k) x[k] = at(k, n);
  return x;
}

// From kDownscaleFrom on, the longer side becomes 1600 and the other keeps the proportion: a
// scaled 3200x1800 gives 1600x900. The floor of 1 stops a very thin side from rounding to 0, as 2
// would at a factor of 0.2.
Size downscaled_size(uint32_t w, uint32_t h) {
  uint32_t longer = std::max(w, h);
  if (longer < kDownscaleFrom) return {w, h};
  double s = 1600.0 / double(longer);
  auto side = [&](uint32_t v) { return uint32_t(std::max(1.0, std::round(double(v) * s))); };
  return {side(w), side(h)};
}


// Keeps the pixels as decoded and only works out the size they stand for, so no resized copy is
// made. That size comes from the full dimensions, not from those of a reduced decode.
Outcome<Frame> decode_frame(std::span<const uint8_t> image_bytes) {
  // A large JPEG is decoded at a reduced scale that still calls for the downscale.
  auto decoded = decode_image_reduced(image_bytes, kDownscaleFrom);
  if (!decoded) return fail("image_unreadable: " + decoded.error());
  Frame frame{std::move(decoded->image), downscaled_size(decoded->full_width, decoded->full_height)};
  const RgbImage& img = frame.pixels;
  const bool resized = frame.size.width != img.width || frame.size.height != img.height;
  // Refusing here also protects sample_frame: with a side of 1 its upper clamp bound would be
  // below 0, which std::clamp does not allow.
  if (resized && (img.width <= 1 || img.height <= 1))  // as resize_bilinear refuses it
    return fail("image too thin to resize: " + std::to_string(img.width) + "x" + std::to_string(img.height));
  return frame;
}

// The variant that does make the resized picture; pixels already at the nominal size are moved out
// untouched.
Outcome<RgbImage> decode_downscaled(std::span<const uint8_t> image_bytes) {
  auto frame = decode_frame(image_bytes);
  if (!frame) return frame.failure();
  RgbImage& img = frame->pixels;
  if (frame->size.width == img.width && frame->size.height == img.height) return std::move(img);
  return resize_bilinear(img, frame->size.width, frame->size.height);
}

// Takes a position in the nominal size and reads the stored pixels there, using the
// centre-to-centre mapping of resize_bilinear. With pixels 3200 wide and a nominal width of 1600,
// x = 10 reads at 2 * 10.5 - 0.5 = 20.5.
Rgb sample_frame(const Frame& frame, double x, double y) {
  const RgbImage& img = frame.pixels;
  const double w = frame.size.width, h = frame.size.height;
  if (img.width == frame.size.width && img.height == frame.size.height) return sample_rgb(img, x, y);
  // The border is judged in nominal coordinates, before the clamps below would pull an outside
  // point back in.
  if (!(x >= 0) || !(y >= 0) || x >= w - 1 || y >= h - 1) return {};
  const double sx = std::clamp(double(img.width) / w * (x + 0.5) - 0.5, 0.0, double(img.width) - 1.000001);
  const double sy = std::clamp(double(img.height) / h * (y + 0.5) - 0.5, 0.0, double(img.height) - 1.000001);
  return sample_rgb(img, sx, sy);
}

// Solves u = a*x + b*y + c and v = d*x + e*y + f for (x, y), going from crop to picture. `det`
// must not be zero; square_affine refuses such a map.
Pt Affine::inverse(double u, double v) const {
  return {(e * u - b * v - (e * c - b * f)) / det, (-d * u + a * v - (-d * c + a * f)) / det};
}

// Maps the square of the given side around (cx, cy) onto 0..256 both ways, fixed by three point
// pairs: the centre, the middle of the left edge and the bottom-left corner. For centre (800, 450)
// and side 2000, the points (800, 450), (-200, 450) and (-200, 1450) go to (128, 128), (0, 128)
// and (0, 256). A side of zero makes the points coincide and fails as singular.
Outcome<Affine> square_affine(double cx, double cy, double side) {
  const double x0 = cx - side / 2;
  const double y2 = cy + (cx - x0);
  // Two rows per point pair, one for u and one for v; the unknowns are a to f in order.
  std::vector<double> m = {
      cx, cy, 1, 0,  0,  0, 128,  //
      0,  0,  0, cx, cy, 1, 128,  //
      x0, cy, 1, 0,  0,  0, 0,    //
      0,  0,  0, x0, cy, 1, 128,  //
      x0, y2, 1, 0,  0,  0, 0,    //
      0,  0,  0, x0, y2, 1, 256,  //
  };
  auto sol = gauss_jordan(std::move(m), 6);
  if (!sol) return sol.failure();
  const auto& s = *sol;
  Affine aff{s[0], s[1], s[2], s[3], s[4], s[5], 0};
  aff.det = aff.a * aff.e - aff.b * aff.d;
  if (!(std::abs(aff.det) >= 1e-12)) return fail("singular affine");
  return aff;
}

// The square is a quarter larger than the longer side, so the whole picture fits with a margin:
// 1600x900 gives a side of 2000. What lies beyond the picture gets the sampler's default colour.
Outcome<Affine> pose_affine(uint32_t w, uint32_t h) {
  return square_affine(double(w) / 2, double(h) / 2, std::max(1.25 * double(w), 1.25 * double(h)));
}

// A pose model asks for a second look through a third output holding exactly one number. A missing
// output, another count, NaN or a value outside 1 to 10 means no second look.
std::optional<double> closer_look_scale(const std::vector<Tensor>& outputs) {
  if (outputs.size() < 3 || outputs[2].data.size() != 1) return std::nullopt;
  const double scale = outputs[2].data[0];
  if (!(scale >= 1.0 && scale <= 10.0)) return std::nullopt;
  return scale;
}

// Centres the square on the mean of the corners and sizes it from the larger extent of their
// bounding box: a 300x400 grid at scale 1.5 gives a side of 600.
Outcome<Affine> closer_look_affine(const std::array<Pt, 4>& corners, double scale) {
  double lo_x = corners[0].x, hi_x = lo_x, lo_y = corners[0].y, hi_y = lo_y, cx = 0, cy = 0;
  for (const Pt& p : corners) {
    lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
    lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
    cx += p.x / 4, cy += p.y / 4;
  }
  return square_affine(cx, cy, scale * std::max(hi_x - lo_x, hi_y - lo_y));
}

namespace {
// Walks the crop and looks each pixel up in the picture through the inverse map, so no crop pixel
// is left unfilled. `sample` lets plain images and frames share the loop.
template <class Sample>
RgbImage pose_crop_with(const Affine& affine, const Sample& sample) {
  RgbImage crop(kPoseSize, kPoseSize);
  for (int v = 0; v < kPoseSize; ++v)
    for (int u = 0; u < kPoseSize; ++u) {
      Pt p = affine.inverse(u, v);
      Rgb c = sample(p.x, p.y);
      uint8_t* o = crop.at(uint32_t(u), uint32_t(v));
      o[0] = c.r, o[1] = c.g, o[2] = c.b;
    }
  return crop;
}
}  // namespace

RgbImage pose_crop(const RgbImage& img, const Affine& affine) {
  return pose_crop_with(affine, [&](double x, double y) { return sample_rgb(img, x, y); });
}
RgbImage pose_crop(const Frame& frame, const Affine& affine) {
  return pose_crop_with(affine, [&](double x, double y) { return sample_frame(frame, x, y); });
}

// On a tie the first index wins. Empty input gives 0, so callers must check the length before
// using it as an index.
size_t argmax(std::span<const float> values) {
  size_t best = 0;
  for (size_t i = 1; i < values.size(); ++i)
    if (values[i] > values[best]) best = i;
  return best;
}

// Each of the first two outputs holds four equal runs of values, one per corner, for x and for y.
// The place of a run's peak is the coordinate, and the product of the two peaks is the corner's
// confidence.
Outcome<Corners> decode_corners(const std::vector<Tensor>& outputs, const Affine& affine) {
  if (outputs.size() < 2)
    return fail("pose model gave " + std::to_string(outputs.size()) + " output(s), expected 2");
  const auto& xs = outputs[0].data;
  const auto& ys = outputs[1].data;
  const size_t nx = xs.size() / 4, ny = ys.size() / 4;
  if (nx == 0) return fail("pose x output has " + std::to_string(xs.size()) + " values, expected at least 4");
  if (ny == 0) return fail("pose y output has " + std::to_string(ys.size()) + " values, expected at least 4");
  Corners out{};
  // NaN stands for no usable confidence yet. The board takes the lowest confidence that is a
  // number: 0.9, 0.6, NaN and 0.8 give 0.6, and four NaNs leave NaN for the caller to refuse.
  float board = std::numeric_limits<float>::quiet_NaN();
  for (size_t k = 0; k < 4; ++k) {
    std::span<const float> kx(xs.data() + k * nx, nx), ky(ys.data() + k * ny, ny);
    size_t ix = argmax(kx), iy = argmax(ky);
    // Two positions per crop pixel, so index 301 is 150.5 in the crop; the inverse then gives
    // picture coordinates.
    out.points[k] = affine.inverse(double(ix) / 2.0, double(iy) / 2.0);
    float conf = kx[ix] * ky[iy];
    out.confidences[k] = conf;
    if (std::isnan(conf)) continue;
    if (std::isnan(board) || conf < board) board = conf;
  }
  out.board_confidence = board;
  return out;
}

// Height over width of the grid, scaled so that square cells give 1: there are 8 gaps across and 9
// down, so a 400x450 grid gives 900 / 800 * 8 / 9 = 1. Corners are ordered top-left, top-right,
// bottom-left, bottom-right. A grid without width answers 1.
double grid_aspect(const std::array<Pt, 4>& c) {
  auto dist = [](Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); };
  const double across = dist(c[0], c[1]) + dist(c[2], c[3]);
  if (!(across > 0)) return 1.0;
  return (dist(c[0], c[2]) + dist(c[1], c[3])) / across * 8.0 / 9.0;
}

// Shortens the grid's longer direction until grid_aspect is about 1. Of the two opposite edges,
// the one whose weaker corner is more confident stays put and the other moves towards it; ties
// keep the top or left edge. A grid 400 wide and 900 high has r = 2, so its height is halved to
// 450.
std::array<Pt, 4> squared_corners(const Corners& corners) {
  auto p = corners.points;
  const auto& conf = corners.confidences;
  const double r = grid_aspect(p);
  if (!(r > 0)) return p;
  // b moves along the edge from a, to a + (b - a) * f
  auto along = [](Pt a, Pt b, double f) { return Pt{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; };
  if (r > 1) {
    if (std::min(conf[0], conf[1]) >= std::min(conf[2], conf[3]))
      p[2] = along(p[0], p[2], 1 / r), p[3] = along(p[1], p[3], 1 / r);
    else
      p[0] = along(p[2], p[0], 1 / r), p[1] = along(p[3], p[1], 1 / r);
  } else {
    // Too wide: the width shrinks by r itself. At 800x450, r is 0.5 and the width becomes 400.
    // With r exactly 1 nothing moves.
    if (std::min(conf[0], conf[2]) >= std::min(conf[1], conf[3]))
      p[1] = along(p[0], p[1], r), p[3] = along(p[2], p[3], r);
    else
      p[0] = along(p[1], p[0], r), p[2] = along(p[3], p[2], r);
  }
  return p;
}

// Finds the projective map from picture to warped board that takes the corners to the four
// targets, and its inverse, which the warp uses. Coinciding corners, or three on a line, have no
// usable map and end in a failure.
Outcome<Homography> board_homography(const std::array<Pt, 4>& corners) {
  static constexpr double targets[4][2] = {{50, 50}, {400, 50}, {50, 450}, {400, 450}};
  std::vector<double> m;
  m.reserve(8 * 9);
  for (int i = 0; i < 4; ++i) {
    double x = corners[i].x, y = corners[i].y, u = targets[i][0], v = targets[i][1];
    // From u = (h0*x + h1*y + h2) / (h6*x + h7*y + 1), multiplied out so that it is linear in the
    // eight unknowns. The ninth entry is fixed at 1, as a homography is defined only up to scale.
    m.insert(m.end(), {x, y, 1, 0, 0, 0, -u * x, -u * y, u});
    m.insert(m.end(), {0, 0, 0, x, y, 1, -v * x, -v * y, v});
  }
  auto sol = gauss_jordan(std::move(m), 8);
  if (!sol) return sol.failure();
  const auto& h = *sol;
  Homography hom{};
  hom.h = {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], 1.0};
  const double h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3], h4 = h[4], h5 = h[5], h6 = h[6], h7 = h[7], h8 = 1.0;
  const double det = h0 * (h4 * h8 - h5 * h7) + h1 * (h5 * h6 - h3 * h8) + h2 * (h3 * h7 - h4 * h6);
  if (!(std::abs(det) >= 1e-12)) return fail("singular H");
  // Adjugate divided by the determinant.
  hom.inv = {(h4 * h8 - h5 * h7) / det, (h2 * h7 - h1 * h8) / det, (h1 * h5 - h2 * h4) / det,
             (h5 * h6 - h3 * h8) / det, (h0 * h8 - h2 * h6) / det, (h2 * h3 - h0 * h5) / det,
             (h3 * h7 - h4 * h6) / det, (h1 * h6 - h0 * h7) / det, (h0 * h4 - h1 * h3) / det};
  return hom;
}

namespace {
// The window of the warped board from (x0, y0), width × height: each pixel (X, Y) of the warp sampled
// through the inverse homography.
template <class Sample>
RgbImage warp_with(const Homography& hom, int x0, int y0, int width, int height, const Sample& sample) {
  RgbImage out{uint32_t(width), uint32_t(height)};
  const auto& n = hom.inv;
  for (int Y = y0; Y < y0 + height; ++Y)
    for (int X = x0; X < x0 + width; ++X) {
      double sx = n[0] * X + n[1] * Y + n[2];
      double sy = n[3] * X + n[4] * Y + n[5];
      double sw = n[6] * X + n[7] * Y + n[8];
      double px = 0, py = 0;
      // Near a zero divisor there is no finite source point, so (0, 0) is sampled instead. A NaN
      // passes on to the sampler, which answers it with the default colour.
      if (!(std::abs(sw) < 1e-12)) px = sx / sw, py = sy / sw;
      Rgb c = sample(px, py);
      // X and Y are positions in the full warp, so the window's origin is taken off to address
      // `out`.
      uint8_t* o = out.at(uint32_t(X - x0), uint32_t(Y - y0));
      o[0] = c.r, o[1] = c.g, o[2] = c.b;
    }
  return out;
}
}  // namespace

RgbImage warp_board(const RgbImage& img, const Homography& hom) {
  return warp_with(hom, 0, 0, kWarpWidth, kWarpHeight, [&](double x, double y) { return sample_rgb(img, x, y); });
}
// Computes only the window that board_crop would cut from a full warp, which saves sampling pixels
// that would be thrown away.
RgbImage warped_board_crop(const Frame& frame, const Homography& hom) {
  return warp_with(hom, kBoardLeft, kBoardTop, kBoardWidth, kBoardHeight,
                   [&](double x, double y) { return sample_frame(frame, x, y); });
}

RgbImage board_crop(const RgbImage& warped) {
  RgbImage out(kBoardWidth, kBoardHeight);
  for (int y = 0; y < kBoardHeight; ++y)
    std::copy_n(warped.at(kBoardLeft, uint32_t(y + kBoardTop)), kBoardWidth * 3, out.at(0, uint32_t(y)));
  return out;
}

// Reads 16 values for each of the 90 points, row by row, and takes the largest as the label and
// its raw value as the score. Row 2, column 3 is point 21, so its values start at 336. Anything
// past the first 1440 is ignored.
Outcome<Layout> classify_layout(const std::vector<Tensor>& outputs) {
  if (outputs.empty()) return fail("layout model gave no output");
  const auto& logits = outputs[0].data;
  if (logits.size() < kLayoutLogits)
    return fail("layout logits length " + std::to_string(logits.size()) + " < 1440");
  Layout out;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 9; ++c) {
      std::span<const float> v(logits.data() + size_t(r * 9 + c) * 16, 16);
      size_t best = argmax(v);
      out.labels[r][c] = kLayoutLabels[best];
      out.scores[r][c] = double(v[best]);
    }
  return out;
}

// Averages brightness (0 to 255) and redness (0 to 1) over a disc of radius 13.125 around each
// grid point of the board crop. Points lie 43.75 apart across and about 44.4 down, starting at 25,
// so columns run from 25 to 375 and rows from 25 to 425.
CellFeatures cell_features(const RgbImage& board) {
  CellFeatures f{};
  const int max_y = int(board.height) - 1, max_x = int(board.width) - 1;
  for (int r = 0; r < 10; ++r) {
    const double cy = (r * 400.0) / 9.0 + 25.0;
    const int y_lo = std::max(int(std::floor(cy - 13.125)), 0);
    // Clipped to the image as well as to the expected crop size, so a smaller board is never read
    // out of range.
    const int y_hi = std::min(int(std::ceil(cy + 13.125)), std::min(449, max_y));
    for (int c = 0; c < 9; ++c) {
      const double cx = (c * 350.0) / 8.0 + 25.0;
      const int x_lo = std::max(int(std::floor(cx - 13.125)), 0);
      const int x_hi = std::min(int(std::ceil(cx + 13.125)), std::min(399, max_x));
      double luma = 0, red = 0;
      uint64_t count = 0;
      for (int y = y_lo; y <= y_hi; ++y)
        for (int x = x_lo; x <= x_hi; ++x) {
          double dy = y - cy, dx = x - cx;
          // 172.265625 is 13.125 squared, which cuts the square window down to the disc.
          if (dy * dy + dx * dx > 172.265625) continue;
          const uint8_t* p = board.at(uint32_t(x), uint32_t(y));
          luma += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
          // How far red exceeds the stronger of the other two channels: (200, 50, 80) gives 120 /
          // 255, about 0.47. Grey, green and blue pixels count as 0.
          red += double(std::max(int(p[0]) - int(std::max(p[1], p[2])), 0)) / 255.0;
          ++count;
        }
      // No pixel in reach gives 0 rather than a division by zero.
      f.luma[r][c] = count ? luma / double(count) : 0.0;
      f.redness[r][c] = count ? red / double(count) : 0.0;
    }
  }
  return f;
}

Outcome<nlohmann::ordered_json> recognize_xiangqi_board_sync(std::span<const uint8_t> image_bytes,
                                                             const std::string& pose_path,
                                                             const std::string& layout_path) {
  using nlohmann::ordered_json;
  const auto started = std::chrono::steady_clock::now();

  auto frame = decode_frame(image_bytes);
  if (!frame) return frame.failure();

  auto affine = pose_affine(frame->size.width, frame->size.height);
  if (!affine) return affine.failure();
  RgbImage crop = pose_crop(*frame, *affine);
  auto pose_out = run_onnx(pose_path, "pose", to_nchw(crop));
  if (!pose_out) return pose_out.failure();

  auto corners = decode_corners(*pose_out, *affine);
  if (!corners) return corners.failure();
  // A confidence that is not a number on every keypoint leaves nothing to trust: no board.
  if (std::isnan(corners->board_confidence) || corners->board_confidence < float(kMinConfidence))
    return fail("no_board");
  // A second, closer look at the grid found (when the model was trained for one): a board that is a
  // small part of the picture, in a window or a photograph, fills most of that crop, so its corners come
  // out several times more precise. Its corners replace the first ones when it too sees a board.
  if (auto scale = closer_look_scale(*pose_out)) {
    if (auto near = closer_look_affine(corners->points, *scale)) {
      auto near_out = run_onnx(pose_path, "pose", to_nchw(pose_crop(*frame, *near)));
      // A model that fails to run ends the recognition, while an unclear answer from it merely
      // keeps the first corners.
      if (!near_out) return near_out.failure();
      auto closer = decode_corners(*near_out, *near);
      if (closer && !std::isnan(closer->board_confidence) && closer->board_confidence >= float(kMinConfidence))
        corners = std::move(closer);
    }
  }

  // The layout read through the corners, with the board's pixels and the points' mean score.
  struct Reading {
    RgbImage board;
    Layout layout;
    double mean_score = 0;
  };
  // Does everything that depends on the corners, so two sets of them can be compared by mean
  // score. It leaves `corners` and the outer reading alone.
  auto read = [&](const std::array<Pt, 4>& points) -> Outcome<Reading> {
    auto hom = board_homography(points);
    if (!hom) return hom.failure();
    Reading out{warped_board_crop(*frame, *hom), {}, 0};
    auto small = resize_bilinear(out.board, kLayoutWidth, kLayoutHeight);
    if (!small) return small.failure();
    auto layout_out = run_onnx(layout_path, "layout", to_nchw(*small));
    if (!layout_out) return layout_out.failure();
    auto layout = classify_layout(*layout_out);
    if (!layout) return layout.failure();
    out.layout = std::move(*layout);
    // Dividing each score by 90 while adding gives the mean over the 10x9 points.
    for (const auto& row : out.layout.scores)
      for (double s : row) out.mean_score += s / 90;
    return out;
  };
  auto reading = read(corners->points);
  if (!reading) return reading.failure();
  // A grid much taller or wider than square cells make is often a corner pair found on something beside
  // the board (a row of buttons under it, a popup over it), or a picture taken at a slant. The grid with
  // square cells is read too, and taken when it leaves at most half the doubt (1 - the mean score).
  if (const double r = grid_aspect(corners->points); r > kAspectTolerance || r < 1 / kAspectTolerance) {
    const auto squared = squared_corners(*corners);
    auto other = read(squared);
    // With a first mean of 0.70 the doubt is 0.30, so a second of 0.90 is taken and one of 0.80 is
    // not. The first comparison still matters when means exceed 1, where the halved doubt is
    // negative: 1.15 after 1.2 would pass the second test alone. A failed second reading changes
    // nothing.
    if (other && other->mean_score > reading->mean_score && 1 - other->mean_score <= (1 - reading->mean_score) / 2) {
      reading = std::move(other);
      // Keeps the reported corners in step with the reading that was chosen.
      corners->points = squared;
    }
  }
  // Bound only after the choice, so pixels and labels come from the same reading.
  const RgbImage& board = reading->board;
  const Layout* layout = &reading->layout;

  CellFeatures features = cell_features(board);

  // The ordered form keeps keys in insertion order, so the assignments at the end fix the order of
  // the output.
  ordered_json result = ordered_json::object();
  ordered_json labels = ordered_json::array(), scores = ordered_json::array();
  ordered_json luma = ordered_json::array(), redness = ordered_json::array();
  for (int r = 0; r < 10; ++r) {
    ordered_json lr = ordered_json::array(), sr = ordered_json::array(), ur = ordered_json::array(),
                 rr = ordered_json::array();
    for (int c = 0; c < 9; ++c) {
      lr.push_back(layout->labels[r][c]);
      sr.push_back(layout->scores[r][c]);
      ur.push_back(features.luma[r][c]);
      rr.push_back(features.redness[r][c]);
    }
    labels.push_back(std::move(lr));
    scores.push_back(std::move(sr));
    luma.push_back(std::move(ur));
    redness.push_back(std::move(rr));
  }
  ordered_json corner_list = ordered_json::array();
  // Same corner order as the homography's targets, in coordinates of the nominal size rather than
  // of the original picture.
  for (const Pt& p : corners->points) {
    ordered_json c = ordered_json::object();
    c["x"] = p.x;
    c["y"] = p.y;
    corner_list.push_back(std::move(c));
  }
  // Covers everything from decoding to the arrays above, on a clock that does not jump when the
  // system time is changed.
  const auto elapsed = std::chrono::steady_clock::now() - started;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
  // Whole seconds and the remaining nanoseconds are joined as a fraction: 1 s and 250000000 ns
  // give 1250.0.
  const double ms = (double(secs.count()) + double(nanos.count()) / 1e9) * 1000.0;

  result["layout"] = std::move(labels);
  result["scores"] = std::move(scores);
  result["corners"] = std::move(corner_list);
  result["processingTimeMs"] = ms;
  result["cellLuma"] = std::move(luma);
  result["cellRedness"] = std::move(redness);
  return result;
}

}  // namespace brenquist::recognition
