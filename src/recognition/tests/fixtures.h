// Fixtures made by the tests: pictures, encoded files of each format, and a synthetic board photo.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recognition/image.h"
#include "recognition/pipeline.h"

namespace brenquist::recognition::fixtures {

RgbImage solid(uint32_t w, uint32_t h, Rgb c);
// Every pixel different: r = 40·x + 7, g = 30·y + 11, b = 5·(x + y) + 200 (mod 256).
RgbImage pattern(uint32_t w, uint32_t h);

// A photo-like picture: smooth colour gradients crossed by dark lines 3 pixels wide every 90 pixels,
// with red discs between them.
RgbImage scene(uint32_t w, uint32_t h);

std::vector<uint8_t> png_rgb(const RgbImage& img);
std::vector<uint8_t> png_rgba(const RgbImage& img, uint8_t alpha);
std::vector<uint8_t> jpeg(const RgbImage& img, int quality = 95);
std::vector<uint8_t> webp_lossless(const RgbImage& img);
std::vector<uint8_t> webp_lossless_rgba(const RgbImage& img, uint8_t alpha);
std::vector<uint8_t> tiff_rgb(const RgbImage& img);
// With an unassociated alpha channel of the given value (-1: no alpha channel).
std::vector<uint8_t> tiff_rgba(const RgbImage& img, int alpha);

void write_file(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::filesystem::path& p);

// Paints a filled disc.
void disc(RgbImage& img, double cx, double cy, double radius, Rgb c);

// A synthetic board photo. The board's four keypoints come from chosen pose bins (so the pose model can
// point at them exactly); discs are painted at chosen intersections, placed with the same homography the
// pipeline computes.
struct BoardPhoto {
  RgbImage image;
  std::array<int, 4> x_bins, y_bins;  // the SimCC bins of keypoints 0..3
  std::array<Pt, 4> corners;          // the image points of those bins
};
// Keypoint k's bins are given; the image is w × h white. Each (row, col) in `red` gets a red disc.
BoardPhoto board_photo(uint32_t w, uint32_t h, std::array<int, 4> x_bins, std::array<int, 4> y_bins,
                       const std::vector<std::pair<int, int>>& red);
// Where intersection (row, col) of the canonical board lies in the image for these corners.
Pt intersection_in_image(const std::array<Pt, 4>& corners, int row, int col);

}  // namespace brenquist::recognition::fixtures

namespace brenquist::recognition::fixtures {
// A PNG written with libpng from raw rows of the given colour type and bit depth (16-bit samples big
// endian), optionally Adam7-interlaced.
std::vector<uint8_t> png_raw(uint32_t w, uint32_t h, int color_type, int bit_depth, bool interlaced,
                             const std::vector<std::vector<uint8_t>>& rows,
                             const std::vector<std::array<uint8_t, 3>>& palette = {});
}  // namespace brenquist::recognition::fixtures
