#include <gtest/gtest.h>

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
