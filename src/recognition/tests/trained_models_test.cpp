// The trained recognition models (tools/recognition-models/models): they load in the host, answer in the
// shapes the pipeline decodes, and read the committed rendered boards exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "cdn/testing/tls_test_server.h"
#include "fixtures.h"
#include "recognition/demo/demo_set.h"
#include "recognition/models.h"
#include "recognition/onnx_session.h"
#include "recognition/pipeline.h"

namespace brenquist::recognition {
namespace {

namespace fs = std::filesystem;
const fs::path kDir = BRENQUIST_TRAINED_MODELS_DIR;

class TrainedModels : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_hooks::reset_sessions();
    if (!fs::exists(pose) || !fs::exists(layout)) GTEST_SKIP() << "no trained models in " << kDir;
  }
  void TearDown() override { testing_hooks::reset_sessions(); }
  const std::string pose = (kDir / "models" / kPoseModelFile).string();
  const std::string layout = (kDir / "models" / kLayoutModelFile).string();
};

TEST_F(TrainedModels, AnswerInTheShapesThePipelineDecodes) {
  Tensor in{{1, 3, kPoseSize, kPoseSize}, std::vector<float>(3 * kPoseSize * kPoseSize, 0.0f)};
  auto p = run_onnx(pose, "pose", in);
  ASSERT_TRUE(p.ok()) << p.error();
  ASSERT_EQ(p->size(), 2u);
  for (const Tensor& t : *p) {
    EXPECT_EQ(t.data.size(), 4u * 512u);  // four keypoints, a bin for each half crop pixel
    for (float v : t.data) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
  }
  Tensor li{{1, 3, kLayoutHeight, kLayoutWidth}, std::vector<float>(3 * kLayoutHeight * kLayoutWidth, 0.0f)};
  auto l = run_onnx(layout, "layout", li);
  ASSERT_TRUE(l.ok()) << l.error();
  ASSERT_GE(l->size(), 1u);
  EXPECT_EQ((*l)[0].data.size(), kLayoutLogits);
}

TEST_F(TrainedModels, TakeTheStandInsPlaceAtThePublishedSizes) {
  cdn::testing::TempDir dir;
  demo::write_demo_set(dir.path());
  ASSERT_TRUE(demo::place_trained_models(kDir / "models", dir.path()));
  EXPECT_EQ(fs::file_size(dir.path() / kPoseModelFile), demo::kPoseSize);
  EXPECT_EQ(fs::file_size(dir.path() / kLayoutModelFile), demo::kLayoutSize);
  // the padded copy is still the trained model: it answers like the original
  Tensor in{{1, 3, kPoseSize, kPoseSize}, std::vector<float>(3 * kPoseSize * kPoseSize, 0.5f)};
  auto a = run_onnx(pose, "pose", in);
  auto b = run_onnx((dir.path() / kPoseModelFile).string(), "pose", in);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ((*a)[0].data, (*b)[0].data);
  EXPECT_FALSE(demo::place_trained_models(dir.path() / "nothing-here", dir.path()));
}

TEST_F(TrainedModels, ReadTheCommittedRenderedBoards) {
  std::ifstream f(kDir / "samples" / "labels.json");
  ASSERT_TRUE(f) << "no samples/labels.json";
  const auto labels = nlohmann::json::parse(f);
  ASSERT_FALSE(labels.empty());
  for (const auto& item : labels) {
    const std::string file = item["file"].get<std::string>();
    auto r = recognize_xiangqi_board_sync(fixtures::read_file(kDir / "samples" / file), pose, layout);
    ASSERT_TRUE(r.ok()) << file << ": " << r.error();
    for (int row = 0; row < 10; ++row) {
      std::string got;
      for (int col = 0; col < 9; ++col) {
        const std::string s = (*r)["layout"][row][col].get<std::string>();
        got += s == "x" ? "." : s;
      }
      EXPECT_EQ(got, item["rows"][row].get<std::string>()) << file << " row " << row;
    }
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR((*r)["corners"][k]["x"].get<double>(), item["corners"][k][0].get<double>(), 12.0) << file << " corner " << k;
      EXPECT_NEAR((*r)["corners"][k]["y"].get<double>(), item["corners"][k][1].get<double>(), 12.0) << file << " corner " << k;
    }
  }
}

}  // namespace
}  // namespace brenquist::recognition
