#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fixtures.h"
#include "recognition/pipeline.h"

namespace brenquist::recognition {
namespace {

using namespace fixtures;

// A 3 × 3 image whose red channel is chosen per pixel; green and blue are 0.
RgbImage red_grid(std::array<uint8_t, 9> reds) {
  RgbImage img(3, 3);
  for (int i = 0; i < 9; ++i) img.pixels[size_t(i) * 3] = reds[size_t(i)];
  return img;
}

TEST(SampleRgb, BordersAndRounding) {
  RgbImage img = red_grid({0, 1, 9, 2, 3, 9, 9, 9, 9});
  RgbImage flat = red_grid({10, 20, 30, 40, 50, 60, 70, 80, 90});
  struct Case {
    const RgbImage* img;
    double x, y;
    uint8_t r;
  } cases[] = {
      {&flat, 0, 0, 10},           {&flat, 1, 1, 50},       {&flat, 1.5, 0, 25},
      {&flat, 0, 1.25, 48},        // 40 + 30·0.25 = 47.5 rounds away from zero
      {&img, 0.5, 0, 1},           // 0.5 rounds away from zero to 1
      {&img, 0.5, 1, 3},           // 2.5 rounds to 3 (not to the even 2)
      {&flat, -0.0001, 0, 0},      // left of the image
      {&flat, 0, -0.5, 0},         // above
      {&flat, 2, 0, 0},            // x = width − 1: black
      {&flat, 0, 2, 0},            // y = height − 1: black
      {&flat, 1.999999, 0, 30},    // just inside
      {&flat, std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sample_rgb(*c.img, c.x, c.y).r, c.r) << c.x << "," << c.y;
  // A one-pixel-wide image samples as black everywhere.
  RgbImage thin = solid(1, 5, {200, 200, 200});
  EXPECT_EQ(sample_rgb(thin, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(sample_rgb(thin, 0, 2.5), (Rgb{0, 0, 0}));
}

// Rounding of interpolated values: halves away from zero, clamped to 0..255, for values just around
// every half.
TEST(SampleRgb, RoundingMatchesHalfAwayFromZero) {
  RgbImage img(3, 2);
  for (int a = 0; a < 256; a += 17)
    for (double fx : {0.5, 0.25, 0.4999999999999999, 0.5000000000000001, 0.75}) {
      img.pixels[0] = uint8_t(a), img.pixels[3] = uint8_t(255 - a);
      img.pixels[9] = uint8_t(a), img.pixels[12] = uint8_t(255 - a);
      double v = a + (double(255 - a) - a) * fx;
      double want = std::clamp(std::round(v), 0.0, 255.0);
      EXPECT_EQ(sample_rgb(img, fx, 0).r, uint8_t(want)) << a << " " << fx;
    }
}

TEST(Downscale, SizeBoundaries) {
  struct Case {
    uint32_t w, h, ew, eh;
  } cases[] = {
      {1600, 900, 1600, 900},   // exactly 1600: left as it is
      {900, 1600, 900, 1600},   //
      {1601, 900, 1600, 899},   // 900·1600/1601 = 899.44
      {3200, 1001, 1600, 501},  // 500.5 rounds away from zero
      {3200, 1, 1600, 1},       // 0.5 → 1
      {5000, 2, 1600, 1},       // 0.64 → 1, never below 1
      {1000, 4000, 400, 1600},
  };
  for (const auto& c : cases) {
    Size s = downscaled_size(c.w, c.h);
    EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h;
  }
}

TEST(Downscale, OnePixelThinImageFailsCleanly) {
  auto r = decode_frame(png_rgb(solid(3200, 1, {9, 9, 9})));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("3200x1"), std::string::npos) << r.error();
  // Without the downscale a thin image is kept.
  auto kept = decode_frame(png_rgb(solid(1600, 1, {9, 9, 9})));
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->size.width, 1600u);
  EXPECT_EQ(kept->pixels.width, 1600u);
}

TEST(ResizeBilinear, PixelCentresAndClamp) {
  // 2 × 2 to 1 × 1 samples the centre (0.5, 0.5): the mean of the four.
  RgbImage img(2, 2);
  const uint8_t reds[4] = {0, 100, 50, 151};
  for (int i = 0; i < 4; ++i) img.pixels[size_t(i) * 3] = reds[i];
  auto one = resize_bilinear(img, 1, 1);
  ASSERT_TRUE(one.ok());
  // Clamped to width − 1.000001 the sample is just inside the last column, not black.
  EXPECT_GT(one->pixels[0], 0);
  EXPECT_NEAR(one->pixels[0], 75, 1);
  // A flat image stays flat at any size, the last row and column included (no black border).
  auto flat = resize_bilinear(solid(7, 5, {80, 90, 100}), 13, 3);
  ASSERT_TRUE(flat.ok());
  for (size_t i = 0; i < flat->pixels.size(); i += 3) {
    EXPECT_NEAR(flat->pixels[i], 80, 1);
    EXPECT_NEAR(flat->pixels[i + 2], 100, 1);
  }
  auto empty = resize_bilinear(img, 0, 4);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->pixels.empty());
}

// The resize equals sampling each pixel-centre point with sample_rgb, clamped inside the source, to
// the last bit: downscales by integer and other ratios (those of the downscale after a reduced JPEG
// decode among them), upscales, and a side of two pixels.
TEST(ResizeBilinear, EqualsSamplingEveryClampedCentre) {
  struct Case {
    uint32_t w, h, nw, nh;
  } cases[] = {
      {37, 23, 16, 9},    {37, 23, 80, 50},  {37, 23, 37, 23},   {37, 23, 5, 61},  {2, 2, 5, 3},
      {3, 2, 1, 1},       {2, 9, 7, 4},      {200, 150, 160, 120}, {183, 141, 160, 122},
      {250, 33, 160, 21}, {400, 300, 160, 120}, {101, 7, 13, 3},
  };
  uint32_t seed = 7;
  for (const auto& c : cases) {
    RgbImage src(c.w, c.h);
    for (auto& b : src.pixels) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    auto got = resize_bilinear(src, c.nw, c.nh);
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got->width, c.nw);
    ASSERT_EQ(got->height, c.nh);
    const double max_x = double(c.w) - 1.000001, max_y = double(c.h) - 1.000001;
    for (uint32_t j = 0; j < c.nh; ++j)
      for (uint32_t i = 0; i < c.nw; ++i) {
        double sx = std::clamp(double(c.w) / c.nw * (i + 0.5) - 0.5, 0.0, max_x);
        double sy = std::clamp(double(c.h) / c.nh * (j + 0.5) - 0.5, 0.0, max_y);
        Rgb want = sample_rgb(src, sx, sy);
        const uint8_t* p = got->at(i, j);
        ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want)
            << c.w << "x" << c.h << " to " << c.nw << "x" << c.nh << " at " << i << "," << j;
      }
  }
}

// Values that land on or next to a half, and at both ends of the byte range, round as sample_rgb does.
TEST(ResizeBilinear, RoundsAtHalvesAndEndsAsSampling) {
  RgbImage src(8, 8);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      uint8_t* p = src.at(x, y);
      p[0] = (x + y) % 2 ? 255 : 0;  // every sample between 0 and 255
      p[1] = uint8_t(x % 2 + 100);    // halves between 100 and 101
      p[2] = y % 3 ? 255 : 254;
    }
  for (auto [nw, nh] : {std::pair{16u, 16u}, std::pair{4u, 4u}, std::pair{3u, 5u}, std::pair{24u, 9u}}) {
    auto got = resize_bilinear(src, nw, nh);
    ASSERT_TRUE(got.ok());
    for (uint32_t j = 0; j < nh; ++j)
      for (uint32_t i = 0; i < nw; ++i) {
        double sx = std::clamp(8.0 / nw * (i + 0.5) - 0.5, 0.0, 8 - 1.000001);
        double sy = std::clamp(8.0 / nh * (j + 0.5) - 0.5, 0.0, 8 - 1.000001);
        Rgb want = sample_rgb(src, sx, sy);
        const uint8_t* p = got->at(i, j);
        ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want) << nw << "x" << nh << " at " << i << "," << j;
      }
  }
}

TEST(ResizeBilinear, OnePixelSideIsRefused) {
  for (auto [w, h] : {std::pair{1u, 5u}, std::pair{5u, 1u}, std::pair{1u, 1u}}) {
    auto r = resize_bilinear(solid(w, h, {1, 2, 3}), 3, 3);
    ASSERT_FALSE(r.ok()) << w << "x" << h;
    EXPECT_NE(r.error().find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos) << r.error();
  }
}

TEST(ToNchw, ChannelPlanesAndNormalisation) {
  RgbImage img(2, 1);
  const uint8_t px[6] = {255, 0, 10, 0, 128, 250};
  std::copy(px, px + 6, img.pixels.begin());
  Tensor t = to_nchw(img);
  ASSERT_EQ(t.shape, (std::vector<int64_t>{1, 3, 1, 2}));
  ASSERT_EQ(t.data.size(), 6u);
  EXPECT_FLOAT_EQ(t.data[0], (255 - 123.675f) / 58.395f);  // R of pixel 0
  EXPECT_FLOAT_EQ(t.data[1], (0 - 123.675f) / 58.395f);    // R of pixel 1
  EXPECT_FLOAT_EQ(t.data[3], (128 - 116.28f) / 57.12f);    // G of pixel 1
  EXPECT_FLOAT_EQ(t.data[4], (10 - 103.53f) / 57.375f);    // B of pixel 0
}

TEST(GaussJordan, SolvesAndReportsSingular) {
  // 2x + y = 5, x − y = 1 → x = 2, y = 1 (the first column's pivot needs a swap when written this way).
  auto s = gauss_jordan({0, 1, 1, 2, 1, 5}, 2);
  ASSERT_TRUE(s.ok());
  EXPECT_NEAR((*s)[0], 2.0, 1e-12);
  EXPECT_NEAR((*s)[1], 1.0, 1e-12);
  auto singular = gauss_jordan({1, 2, 3, 2, 4, 6}, 2);
  ASSERT_FALSE(singular.ok());
  EXPECT_EQ(singular.error(), "singular");
}

TEST(PoseAffine, MapsTheSquareAroundTheImageOntoTheCrop) {
  for (auto [w, h] : {std::pair{640u, 480u}, std::pair{300u, 900u}}) {
    auto aff = pose_affine(w, h);
    ASSERT_TRUE(aff.ok());
    double side = 1.25 * std::max(w, h);
    Pt centre = aff->inverse(128, 128);
    EXPECT_NEAR(centre.x, w / 2.0, 1e-9);
    EXPECT_NEAR(centre.y, h / 2.0, 1e-9);
    Pt top_left = aff->inverse(0, 0);
    EXPECT_NEAR(top_left.x, w / 2.0 - side / 2, 1e-9);
    EXPECT_NEAR(top_left.y, h / 2.0 - side / 2, 1e-9);
    // The crop always shows the image inside a black margin.
    RgbImage crop = pose_crop(solid(w, h, {200, 200, 200}), *aff);
    EXPECT_EQ(crop.at(0, 128)[0], 0);
    EXPECT_EQ(crop.at(255, 128)[0], 0);
    EXPECT_EQ(crop.at(128, 128)[0], 200);
    // Portrait: wider margins left and right than above and below.
    if (h > w) {
      int left = 0, top = 0;
      while (crop.at(uint32_t(left), 128)[0] == 0) ++left;
      while (crop.at(128, uint32_t(top))[0] == 0) ++top;
      EXPECT_GT(left, top);
    }
  }
}

Tensor bins(std::vector<float> v) { return Tensor{{1, 4, int64_t(v.size() / 4)}, std::move(v)}; }

TEST(DecodeCorners, ChosenBinsTiesAndConfidence) {
  auto aff = pose_affine(640, 640);
  ASSERT_TRUE(aff.ok());
  const int n = 8;
  std::vector<float> xs(4 * n, 0.1f), ys(4 * n, 0.1f);
  // Keypoint 0: a tie between bins 2 and 5 → 2. Keypoint 1: bin 7. Keypoints 2, 3: bins 0 and 4.
  xs[0 * n + 2] = 0.9f, xs[0 * n + 5] = 0.9f;
  xs[1 * n + 7] = 0.8f;
  xs[2 * n + 0] = 0.7f;
  xs[3 * n + 4] = std::numeric_limits<float>::quiet_NaN();  // a NaN never wins
  xs[3 * n + 6] = 0.6f;
  for (int k = 0; k < 4; ++k) ys[size_t(k * n + 3)] = 0.5f;
  auto c = decode_corners({bins(xs), bins(ys)}, *aff);
  ASSERT_TRUE(c.ok()) << c.error();
  const int expect_ix[4] = {2, 7, 0, 6};
  for (int k = 0; k < 4; ++k) {
    Pt want = aff->inverse(expect_ix[k] / 2.0, 1.5);
    EXPECT_DOUBLE_EQ(c->points[k].x, want.x) << k;
    EXPECT_DOUBLE_EQ(c->points[k].y, want.y) << k;
  }
  EXPECT_FLOAT_EQ(c->board_confidence, 0.6f * 0.5f);
}

TEST(DecodeCorners, NanConfidenceIsIgnoredAndMalformedOutputsFail) {
  auto aff = pose_affine(100, 100);
  std::vector<float> xs(8, 0.5f), ys(8, 0.5f);
  ys[0] = ys[1] = std::numeric_limits<float>::quiet_NaN();  // keypoint 0: NaN everywhere
  auto c = decode_corners({bins(xs), bins(ys)}, *aff);
  ASSERT_TRUE(c.ok());
  EXPECT_FLOAT_EQ(c->board_confidence, 0.25f);
  EXPECT_FALSE(decode_corners({bins(xs)}, *aff).ok());
  EXPECT_FALSE(decode_corners({bins(xs), Tensor{{3}, {1, 2, 3}}}, *aff).ok());
  EXPECT_FALSE(decode_corners({Tensor{{0}, {}}, bins(ys)}, *aff).ok());
}

TEST(Homography, TargetsAndSingularCases) {
  std::array<Pt, 4> same = {Pt{10, 10}, Pt{10, 10}, Pt{10, 10}, Pt{10, 10}};
  auto s = board_homography(same);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "singular");
  // A rotated, skewed quadrilateral: each corner lands on its target.
  std::array<Pt, 4> quad = {Pt{300, 420}, Pt{40, 400}, Pt{320, 80}, Pt{60, 30}};
  auto h = board_homography(quad);
  ASSERT_TRUE(h.ok());
  const double targets[4][2] = {{50, 50}, {400, 50}, {50, 450}, {400, 450}};
  for (int i = 0; i < 4; ++i) {
    const auto& m = h->h;
    double x = quad[i].x, y = quad[i].y;
    double w = m[6] * x + m[7] * y + m[8];
    EXPECT_NEAR((m[0] * x + m[1] * y + m[2]) / w, targets[i][0], 1e-6);
    EXPECT_NEAR((m[3] * x + m[4] * y + m[5]) / w, targets[i][1], 1e-6);
  }
}

TEST(SquaredCorners, MovesTheLessSureEndToSquareCells) {
  // A grid of 40-pixel cells: 320 wide, 360 tall.
  const std::array<Pt, 4> grid = {Pt{100, 50}, Pt{420, 50}, Pt{100, 410}, Pt{420, 410}};
  EXPECT_NEAR(grid_aspect(grid), 1.0, 1e-12);
  struct Case {
    const char* what;
    std::array<Pt, 4> found;
    std::array<float, 4> conf;
    std::array<Pt, 4> want;
  } cases[] = {
      {"bottom on a row of buttons 90 px lower, the bottom less sure",
       {Pt{100, 50}, Pt{420, 50}, Pt{100, 500}, Pt{420, 500}}, {0.9f, 0.8f, 0.3f, 0.5f}, grid},
      {"top on a popup 45 px higher, the top less sure",
       {Pt{100, 5}, Pt{420, 5}, Pt{100, 410}, Pt{420, 410}}, {0.2f, 0.9f, 0.9f, 0.9f},
       {Pt{100, 410 - 360}, Pt{420, 410 - 360}, Pt{100, 410}, Pt{420, 410}}},
      {"right side 80 px too far out, the right less sure",
       {Pt{100, 50}, Pt{500, 50}, Pt{100, 410}, Pt{500, 410}}, {0.9f, 0.4f, 0.9f, 0.6f}, grid},
      {"left side 80 px too far out, the left less sure",
       {Pt{20, 50}, Pt{420, 50}, Pt{20, 410}, Pt{420, 410}}, {0.3f, 0.9f, 0.9f, 0.9f}, grid},
  };
  for (const auto& c : cases) {
    const auto got = squared_corners(Corners{c.found, c.conf, 0.2f});
    EXPECT_NEAR(grid_aspect(got), 1.0, 1e-9) << c.what;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(got[k].x, c.want[k].x, 1e-9) << c.what << " corner " << k;
      EXPECT_NEAR(got[k].y, c.want[k].y, 1e-9) << c.what << " corner " << k;
    }
  }
  // A grid turned by 30 degrees keeps its ratio, and the sure corners stay where they are.
  const double a = 0.5235987755982988, ca = std::cos(a), sa = std::sin(a);
  auto turn = [&](Pt p) { return Pt{ca * p.x - sa * p.y, sa * p.x + ca * p.y}; };
  std::array<Pt, 4> tall = {turn({0, 0}), turn({320, 0}), turn({0, 450}), turn({320, 450})};
  EXPECT_NEAR(grid_aspect(tall), 1.25, 1e-9);
  const auto got = squared_corners(Corners{tall, {0.9f, 0.9f, 0.1f, 0.1f}, 0.1f});
  EXPECT_NEAR(got[0].x, tall[0].x, 1e-9);
  EXPECT_NEAR(got[1].y, tall[1].y, 1e-9);
  EXPECT_NEAR(got[3].x, turn({320, 360}).x, 1e-9);
  EXPECT_NEAR(got[3].y, turn({320, 360}).y, 1e-9);
}

TEST(ClassifyLayout, LabelsScoresTiesAndShortOutputs) {
  std::vector<float> logits(1440, 0.0f);
  logits[0 * 16 + 13] = 3.5f;                               // (0,0): black rook
  logits[(9 * 9 + 8) * 16 + 6] = 2.0f;                      // (9,8): red rook
  logits[(4 * 9 + 4) * 16 + 8] = logits[(4 * 9 + 4) * 16 + 15] = 1.5f;  // tie: red pawn wins
  auto l = classify_layout({Tensor{{1, 1440}, logits}});
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(l->labels[0][0], "r");
  EXPECT_DOUBLE_EQ(l->scores[0][0], 3.5);
  EXPECT_EQ(l->labels[9][8], "R");
  EXPECT_EQ(l->labels[4][4], "P");
  EXPECT_EQ(l->labels[1][1], ".");  // all equal: index 0
  auto short_out = classify_layout({Tensor{{1, 1439}, std::vector<float>(1439)}});
  ASSERT_FALSE(short_out.ok());
  EXPECT_EQ(short_out.error(), "layout logits length 1439 < 1440");
  EXPECT_FALSE(classify_layout({}).ok());
}

TEST(CellFeatures, DiscsAtIntersections) {
  RgbImage board = solid(400, 450, {255, 255, 255});
  // A red disc at (row 2, col 7), a black one at (row 9, col 0).
  disc(board, 25 + 43.75 * 7, 25 + 2 * 400.0 / 9, 13.0, {255, 0, 0});
  disc(board, 25, 25 + 9 * 400.0 / 9, 14.0, {0, 0, 0});
  CellFeatures f = cell_features(board);
  EXPECT_GT(f.redness[2][7], 0.9);
  EXPECT_LT(f.luma[9][0], 1.0);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 9; ++c) {
      if ((r == 2 && c == 7) || (r == 9 && c == 0)) continue;
      EXPECT_DOUBLE_EQ(f.redness[r][c], 0.0) << r << "," << c;
      EXPECT_NEAR(f.luma[r][c], 255.0, 1e-9) << r << "," << c;
    }
}

}  // namespace
}  // namespace brenquist::recognition
