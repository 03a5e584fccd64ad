#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "cdn/testing/tls_test_server.h"
#include "fixtures.h"
#include "recognition/onnx_session.h"
#include "recognition/pipeline.h"
#include "test_models.h"

namespace brenquist::recognition {
namespace {

namespace otm = onnx_test_models;
using namespace fixtures;

const std::array<std::string, 10> kBoard = {"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p", "....x....",
                                            ".........", "P.P.P.P.P", ".C.....C.", ".........", "RNBAKABNR"};

// The full decode resized to the size the picture downscales to: the image before reduced decoding.
RgbImage full_decode_downscaled(const std::vector<uint8_t>& bytes) {
  RgbImage full = *decode_image(bytes);
  Size s = downscaled_size(full.width, full.height);
  if (s.width == full.width && s.height == full.height) return full;
  return *resize_bilinear(full, s.width, s.height);
}

// The mean absolute difference of two images of one size, over all bytes, and over the bytes of pixels
// whose 3 × 3 neighbourhood in `b` is flat (no channel varies by more than 4): away from edges.
struct Difference {
  double all, flat;
};
Difference mean_abs_difference(const RgbImage& a, const RgbImage& b) {
  uint64_t sum = 0, flat_sum = 0, flat_count = 0;
  for (uint32_t y = 0; y < b.height; ++y)
    for (uint32_t x = 0; x < b.width; ++x) {
      bool flat = x > 0 && y > 0 && x + 1 < b.width && y + 1 < b.height;
      for (int ch = 0; ch < 3 && flat; ++ch) {
        int lo = 255, hi = 0;
        for (uint32_t yy = y - 1; yy <= y + 1; ++yy)
          for (uint32_t xx = x - 1; xx <= x + 1; ++xx) lo = std::min<int>(lo, b.at(xx, yy)[ch]), hi = std::max<int>(hi, b.at(xx, yy)[ch]);
        flat = hi - lo <= 4;
      }
      for (int ch = 0; ch < 3; ++ch) {
        const uint64_t d = uint64_t(std::abs(int(a.at(x, y)[ch]) - int(b.at(x, y)[ch])));
        sum += d;
        if (flat) flat_sum += d, flat_count += 1;
      }
    }
  return {double(sum) / double(b.pixels.size()), flat_count ? double(flat_sum) / double(flat_count) : 0.0};
}

// A large JPEG decoded at a reduced scale and then resized has the size the whole picture downscales
// to, and pixels close to those of the full decode resized. Filtered instead of sampled, they differ at
// the edges of the picture's thin dark lines (a mean of about 2.5 levels at the scale 1/2, 6.4 at 1/4,
// where the lines shrink below a pixel) and hardly anywhere else (under 0.5 where the picture is flat).
// A JPEG no reduction fits comes out exactly as before.
TEST(DecodeDownscaled, LargeJpegsMatchTheFullDecodeDownscaled) {
  struct Case {
    uint32_t w, h;
    double max_mean;  // 0: the very same pixels
  } cases[] = {{3400, 2600, 3}, {2600, 3400, 3}, {6000, 800, 3}, {3201, 600, 3}, {6500, 800, 7},
               {3200, 600, 0},  {1601, 900, 0},  {1600, 900, 0}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = jpeg(scene(c.w, c.h), 90);
    auto got = decode_downscaled(bytes);
    ASSERT_TRUE(got.ok()) << got.error();
    const RgbImage want = full_decode_downscaled(bytes);
    ASSERT_EQ(got->width, want.width) << c.w << "x" << c.h;
    ASSERT_EQ(got->height, want.height) << c.w << "x" << c.h;
    if (c.max_mean == 0) {
      EXPECT_EQ(got->pixels, want.pixels) << c.w << "x" << c.h;
      continue;
    }
    const Difference d = mean_abs_difference(*got, want);
    EXPECT_LT(d.all, c.max_mean) << c.w << "x" << c.h;
    EXPECT_LT(d.flat, 0.5) << c.w << "x" << c.h;
  }
}

// Thin pictures and damaged files give what the full decode gives.
TEST(DecodeDownscaled, ThinAndTruncatedJpegs) {
  auto thin = decode_downscaled(jpeg(scene(6500, 3), 90));
  ASSERT_TRUE(thin.ok()) << thin.error();
  EXPECT_EQ(thin->width, 1600u);
  EXPECT_EQ(thin->height, 1u);
  auto one_row = decode_downscaled(jpeg(scene(6600, 1), 90));
  ASSERT_FALSE(one_row.ok());
  EXPECT_NE(one_row.error().find("6600x1"), std::string::npos) << one_row.error();

  std::vector<uint8_t> bytes = jpeg(scene(3400, 2600), 90);
  bytes.resize(bytes.size() / 2);
  auto cut = decode_downscaled(bytes);
  ASSERT_TRUE(cut.ok()) << cut.error();
  EXPECT_EQ(cut->width, 1600u);
  EXPECT_EQ(cut->height, 1224u);
  bytes.resize(100);
  auto header = decode_downscaled(bytes);
  ASSERT_FALSE(header.ok());
  EXPECT_EQ(header.error(), "image_unreadable: " + decode_image(bytes).error());
}

// The frame recognition samples stands for the downscaled picture: at its pixel points it gives the
// very pixels decode_downscaled resizes to (black on the last row and column, as sampling outside is),
// and a picture that needs no downscale is sampled as it is. A PNG is never decoded at a reduced scale.
TEST(DecodeFrame, SamplesAtPixelPointsAreTheResizedPixels) {
  for (const auto& bytes : {jpeg(scene(3400, 2600), 90), png_rgb(scene(2500, 1700)), jpeg(scene(1200, 900), 90)}) {
    auto frame = decode_frame(bytes);
    auto resized = decode_downscaled(bytes);
    ASSERT_TRUE(frame.ok() && resized.ok());
    ASSERT_EQ(frame->size.width, resized->width);
    ASSERT_EQ(frame->size.height, resized->height);
    for (uint32_t y = 0; y < resized->height; y += 7)
      for (uint32_t x = 0; x < resized->width; x += 5) {
        const Rgb got = sample_frame(*frame, x, y);
        const uint8_t* p = resized->at(x, y);
        const bool inside = x + 1 < resized->width && y + 1 < resized->height;
        ASSERT_EQ(got, inside ? (Rgb{p[0], p[1], p[2]}) : Rgb{}) << x << "," << y << " of " << resized->width;
      }
    EXPECT_EQ(sample_frame(*frame, -0.5, 3), Rgb{});
    // the board window warped straight from the frame is the crop of the whole warp of the same picture
    auto hom = board_homography({Pt{100.5, 80}, Pt{700, 95.25}, Pt{90, 640}, Pt{720, 600}});
    ASSERT_TRUE(hom.ok());
    const RgbImage window = warped_board_crop(*frame, *hom), whole = board_crop(warp_board(*resized, *hom));
    if (frame->pixels.width == resized->width) EXPECT_EQ(window.pixels, whole.pixels);
    else {  // sampled once instead of twice: apart at sharp detail only
      const Difference d = mean_abs_difference(window, whole);
      EXPECT_LT(d.all, 2.5);
      EXPECT_LT(d.flat, 0.5);
    }
  }
}

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_hooks::reset_sessions();
    layout = path("layout.onnx");
    otm::write_layout_model(layout, otm::layout_logits(kBoard, 4.0f, -1.0f));
  }
  void TearDown() override { testing_hooks::reset_sessions(); }

  std::string path(const std::string& name) { return (dir.path() / name).string(); }
  std::string pose_model(const std::string& name, std::array<int, 4> xb, std::array<int, 4> yb,
                         std::array<float, 4> xv = {0.9f, 0.9f, 0.9f, 0.9f},
                         std::array<float, 4> yv = {0.9f, 0.9f, 0.9f, 0.9f}) {
    std::string p = path(name);
    otm::write_pose_model(p, otm::simcc_bins(xb, xv), otm::simcc_bins(yb, yv));
    return p;
  }

  cdn::testing::TempDir dir;
  std::string layout;
};

TEST_F(Pipeline, RecognisesASyntheticBoardWithKeysInOrder) {
  const std::array<int, 4> xb = {160, 352, 160, 352}, yb = {140, 140, 372, 372};
  const std::vector<std::pair<int, int>> red = {{0, 0}, {2, 7}, {9, 4}, {5, 8}};
  BoardPhoto photo = board_photo(640, 640, xb, yb, red);
  std::string pose = pose_model("pose.onnx", xb, yb);
  auto r = recognize_xiangqi_board_sync(png_rgb(photo.image), pose, layout);
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& j = *r;

  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"layout", "scores", "corners", "processingTimeMs", "cellLuma",
                                            "cellRedness"}));
  for (const char* grid : {"layout", "scores", "cellLuma", "cellRedness"}) {
    ASSERT_EQ(j[grid].size(), 10u) << grid;
    for (const auto& row : j[grid]) ASSERT_EQ(row.size(), 9u) << grid;
  }
  for (int r0 = 0; r0 < 10; ++r0)
    for (int c = 0; c < 9; ++c) {
      EXPECT_EQ(j["layout"][r0][c].get<std::string>(), std::string(1, kBoard[r0][c])) << r0 << "," << c;
      EXPECT_DOUBLE_EQ(j["scores"][r0][c].get<double>(), 4.0);
    }
  ASSERT_EQ(j["corners"].size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(j["corners"][k]["x"].get<double>(), photo.corners[k].x, 1e-9);
    EXPECT_NEAR(j["corners"][k]["y"].get<double>(), photo.corners[k].y, 1e-9);
  }
  EXPECT_GE(j["processingTimeMs"].get<double>(), 0.0);
  for (int r0 = 0; r0 < 10; ++r0)
    for (int c = 0; c < 9; ++c) {
      bool painted = std::find(red.begin(), red.end(), std::pair{r0, c}) != red.end();
      double redness = j["cellRedness"][r0][c].get<double>();
      if (painted)
        EXPECT_GT(redness, 0.3) << r0 << "," << c;
      else
        EXPECT_LT(redness, 0.02) << r0 << "," << c;
      EXPECT_GT(j["cellLuma"][r0][c].get<double>(), painted ? 60.0 : 250.0);
    }
}

// Row 0 runs from keypoint 0 to keypoint 1 whatever the photo's orientation: here keypoint 0 is the
// bottom-right corner of the picture (a board photographed upside down) and keypoint 1 the bottom-left.
TEST_F(Pipeline, GridsFollowTheKeypointsNotThePicture) {
  const std::array<int, 4> xb = {352, 160, 352, 160}, yb = {372, 372, 140, 140};
  BoardPhoto photo = board_photo(640, 640, xb, yb, {{0, 0}, {0, 8}, {9, 2}});
  // Sanity of the fixture: (0, 0) is painted near the bottom right of the picture.
  Pt p00 = intersection_in_image(photo.corners, 0, 0);
  EXPECT_GT(p00.x, 400);
  EXPECT_GT(p00.y, 400);
  auto r = recognize_xiangqi_board_sync(png_rgb(photo.image), pose_model("pose.onnx", xb, yb), layout);
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& red = (*r)["cellRedness"];
  EXPECT_GT(red[0][0].get<double>(), 0.3);
  EXPECT_GT(red[0][8].get<double>(), 0.3);
  EXPECT_GT(red[9][2].get<double>(), 0.3);
  EXPECT_LT(red[9][0].get<double>(), 0.02);
  EXPECT_LT(red[9][8].get<double>(), 0.02);
  EXPECT_LT(red[0][2].get<double>(), 0.02);
}

TEST_F(Pipeline, CornersReferToTheDownscaledImage) {
  const std::array<int, 4> xb = {170, 340, 170, 340}, yb = {150, 150, 360, 360};
  std::string pose = pose_model("pose.onnx", xb, yb);
  for (auto [w, h, sw, sh] : {std::array<uint32_t, 4>{1600, 1200, 1600, 1200},
                              std::array<uint32_t, 4>{1601, 1200, 1600, 1199}}) {
    BoardPhoto photo = board_photo(w, h, xb, yb, {{4, 4}});
    auto r = recognize_xiangqi_board_sync(jpeg(photo.image, 90), pose, layout);
    ASSERT_TRUE(r.ok()) << r.error();
    auto aff = pose_affine(sw, sh);
    for (int k = 0; k < 4; ++k) {
      Pt want = aff->inverse(xb[k] / 2.0, yb[k] / 2.0);
      EXPECT_NEAR((*r)["corners"][k]["x"].get<double>(), want.x, 1e-9) << w;
      EXPECT_NEAR((*r)["corners"][k]["y"].get<double>(), want.y, 1e-9) << w;
    }
    EXPECT_GT((*r)["cellRedness"][4][4].get<double>(), 0.2) << w;
  }
}

// A pose model that names a closer look in a third output is run again on the square around the corners
// it found: the corners are those of that second crop. A scale outside 1..10 means one look only.
TEST_F(Pipeline, ACloserLookMapsThroughItsOwnSquare) {
  const std::array<int, 4> xb = {170, 340, 170, 340}, yb = {150, 150, 360, 360};
  BoardPhoto photo = board_photo(900, 700, xb, yb, {{4, 4}});
  const auto first = pose_affine(900, 700);
  std::array<Pt, 4> found{};
  for (int k = 0; k < 4; ++k) found[k] = first->inverse(xb[k] / 2.0, yb[k] / 2.0);
  struct Case {
    float scale;
    bool looks_again;
  };
  for (Case c : {Case{1.8f, true}, Case{3.0f, true}, Case{0.5f, false}, Case{40.0f, false}}) {
    testing_hooks::reset_sessions();
    const std::string pose = path("pose-" + std::to_string(c.scale) + ".onnx");
    otm::write_pose_model(pose, otm::simcc_bins(xb, {0.9f, 0.9f, 0.9f, 0.9f}), otm::simcc_bins(yb, {0.9f, 0.9f, 0.9f, 0.9f}),
                          c.scale);
    auto r = recognize_xiangqi_board_sync(png_rgb(photo.image), pose, layout);
    ASSERT_TRUE(r.ok()) << r.error();
    const auto near = closer_look_affine(found, c.scale);
    ASSERT_TRUE(near.ok());
    // the square is centred on the corners found and c.scale times their larger extent (210 crop pixels tall)
    const Pt centre = near->inverse(128, 128), edge = near->inverse(0, 128);
    EXPECT_NEAR(centre.x, (found[0].x + found[1].x) / 2, 1e-6);
    EXPECT_NEAR(centre.y, (found[0].y + found[2].y) / 2, 1e-6);
    EXPECT_NEAR(2 * (centre.x - edge.x), c.scale * (found[2].y - found[0].y), 1e-6);
    for (int k = 0; k < 4; ++k) {
      const Pt want = c.looks_again ? near->inverse(xb[k] / 2.0, yb[k] / 2.0) : found[k];
      EXPECT_NEAR((*r)["corners"][k]["x"].get<double>(), want.x, 1e-9) << c.scale << " " << k;
      EXPECT_NEAR((*r)["corners"][k]["y"].get<double>(), want.y, 1e-9) << c.scale << " " << k;
    }
  }
}

// A board in a 3400 × 2600 JPEG (decoded at a reduced scale): the corners are those of the downscaled
// picture, and the grids are those the full decode would give.
TEST_F(Pipeline, BoardInALargeJpegReadsAsFromTheFullDecode) {
  const std::array<int, 4> xb = {170, 340, 170, 340}, yb = {150, 150, 360, 360};
  const std::vector<std::pair<int, int>> red = {{0, 0}, {4, 4}, {9, 8}, {2, 7}};
  BoardPhoto photo = board_photo(3400, 2600, xb, yb, red);
  const std::vector<uint8_t> bytes = jpeg(photo.image, 90);
  auto r = recognize_xiangqi_board_sync(bytes, pose_model("pose.onnx", xb, yb), layout);
  ASSERT_TRUE(r.ok()) << r.error();
  auto aff = pose_affine(1600, 1224);
  for (int k = 0; k < 4; ++k) {
    Pt want = aff->inverse(xb[k] / 2.0, yb[k] / 2.0);
    EXPECT_NEAR((*r)["corners"][k]["x"].get<double>(), want.x, 1e-9);
    EXPECT_NEAR((*r)["corners"][k]["y"].get<double>(), want.y, 1e-9);
  }
  const CellFeatures full =
      cell_features(board_crop(warp_board(full_decode_downscaled(bytes), *board_homography(photo.corners))));
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 9; ++col) {
      EXPECT_EQ((*r)["layout"][row][col].get<std::string>(), std::string(1, kBoard[row][col]));
      const double redness = (*r)["cellRedness"][row][col].get<double>();
      const bool painted = std::find(red.begin(), red.end(), std::pair{row, col}) != red.end();
      EXPECT_EQ(redness > 0.3, painted) << row << "," << col << ": " << redness;
      EXPECT_NEAR(redness, full.redness[row][col], 0.02) << row << "," << col;
      EXPECT_NEAR((*r)["cellLuma"][row][col].get<double>(), full.luma[row][col], 2.0) << row << "," << col;
    }
}

TEST_F(Pipeline, ErrorTexts) {
  const std::array<int, 4> xb = {160, 352, 160, 352}, yb = {140, 140, 372, 372};
  auto photo = png_rgb(board_photo(640, 640, xb, yb, {}).image);
  otm::write_all(dir.path() / "set");
  auto set = [&](const char* name) { return (dir.path() / "set" / name).string(); };
  std::string good_pose = pose_model("good.onnx", xb, yb);
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    std::string pose, layout;
    std::string exact;     // the whole text, when fixed
    std::string contains;  // or a part of it
  } cases[] = {
      {"exact 0.05 passes", photo, pose_model("p05.onnx", xb, yb, {1, 1, 1, 1}, {1, 1, 0.05f, 1}), layout, "", ""},
      {"0.0499 is no board", photo, pose_model("p0499.onnx", xb, yb, {1, 1, 1, 1}, {1, 0.0499f, 1, 1}), layout,
       "no_board", ""},
      {"same point four times", photo, pose_model("same.onnx", {200, 200, 200, 200}, {200, 200, 200, 200}),
       layout, "singular", ""},
      {"short layout", photo, good_pose, set("layout_short.onnx"), "layout logits length 1439 < 1440", ""},
      {"non-float layout", photo, good_pose, set("layout_int64.onnx"), "", "float32"},
      {"pose with one output", photo, set("pose_one_output.onnx"), layout, "", "output"},
      {"garbage pose", photo, set("garbage.onnx"), layout, "", ""},
      {"missing layout", photo, good_pose, path("missing.onnx"), "", ""},
      {"not an image", {1, 2, 3, 4, 5}, good_pose, layout, "image_unreadable: unsupported image format", ""},
      {"3200x1", png_rgb(solid(3200, 1, {255, 255, 255})), good_pose, layout, "", "3200x1"},
  };
  for (const auto& c : cases) {
    auto r = recognize_xiangqi_board_sync(c.image, c.pose, c.layout);
    if (std::string(c.name) == "exact 0.05 passes") {
      EXPECT_TRUE(r.ok()) << r.error();
      continue;
    }
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_FALSE(r.error().empty()) << c.name;
    if (!c.exact.empty()) EXPECT_EQ(r.error(), c.exact) << c.name;
    if (!c.contains.empty()) EXPECT_NE(r.error().find(c.contains), std::string::npos) << c.name << ": " << r.error();
  }
}

}  // namespace
}  // namespace brenquist::recognition
