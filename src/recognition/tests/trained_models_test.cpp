// The trained recognition models (tools/recognition-models/models): they load in the host, answer in the
// shapes the pipeline decodes, take the stand-ins' place on the local data server, and are the files the
// deployment profile describes.
#include <gtest/gtest.h>

#include <filesystem>

#include "cdn/https_client.h"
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
  ASSERT_EQ(p->size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*p)[i].data.size(), 4u * 512u);  // four keypoints, a bin for each half crop pixel
    for (float v : (*p)[i].data) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
  }
  // the closer look it was trained for
  EXPECT_NEAR(closer_look_scale(*p).value_or(0.0), 1.8, 1e-6);
  Tensor li{{1, 3, kLayoutHeight, kLayoutWidth}, std::vector<float>(3 * kLayoutHeight * kLayoutWidth, 0.0f)};
  auto l = run_onnx(layout, "layout", li);
  ASSERT_TRUE(l.ok()) << l.error();
  ASSERT_GE(l->size(), 1u);
  EXPECT_EQ((*l)[0].data.size(), kLayoutLogits);
}

TEST_F(TrainedModels, OneThreadSessionsAnswerAsTheDefaultOnes) {
  // benchmarks measure one thread with sessions of their own; they must compute what the host computes
  Tensor in{{1, 3, kLayoutHeight, kLayoutWidth}, std::vector<float>(3 * kLayoutHeight * kLayoutWidth)};
  for (size_t i = 0; i < in.data.size(); ++i) in.data[i] = float(i % 97) / 48.0f - 1.0f;
  auto by_default = run_onnx(layout, "layout", in);
  testing_hooks::reset_sessions();
  bench_hooks::set_inference_threads(1);
  auto one = run_onnx(layout, "layout", in);
  bench_hooks::set_inference_threads(0);
  ASSERT_TRUE(by_default.ok() && one.ok());
  ASSERT_EQ((*one)[0].data.size(), (*by_default)[0].data.size());
  for (size_t i = 0; i < (*one)[0].data.size(); ++i) EXPECT_NEAR((*one)[0].data[i], (*by_default)[0].data[i], 1e-5f) << i;
}

TEST_F(TrainedModels, TakeTheStandInsPlaceAtThePublishedSizes) {
  cdn::testing::TempDir dir;
  demo::write_demo_set(dir.path());
  ASSERT_TRUE(demo::place_trained_models(kDir / "models", dir.path()));
  EXPECT_EQ(fs::file_size(dir.path() / kPoseModelFile), demo::kPoseSize);
  EXPECT_EQ(fs::file_size(dir.path() / kLayoutModelFile), demo::kLayoutSize);
  // the served copy (padded where the profile publishes a larger file) still answers like the original
  Tensor in{{1, 3, kPoseSize, kPoseSize}, std::vector<float>(3 * kPoseSize * kPoseSize, 0.5f)};
  auto a = run_onnx(pose, "pose", in);
  auto b = run_onnx((dir.path() / kPoseModelFile).string(), "pose", in);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ((*a)[0].data, (*b)[0].data);
  EXPECT_FALSE(demo::place_trained_models(dir.path() / "nothing-here", dir.path()));
}

TEST_F(TrainedModels, AreTheFilesTheProfileDescribes) {
  // a digest the profile lists belongs to a file of the published size: the committed model, served as it is
  const auto digests = cdn::shipped_net_config().file_digests;
  for (const auto& [path, size] : {std::pair{pose, demo::kPoseSize}, std::pair{layout, demo::kLayoutSize}}) {
    const std::string name = fs::path(path).filename().string();
    const auto listed = digests.find(name);
    if (listed == digests.end()) continue;
    EXPECT_EQ(fs::file_size(path), size) << name;
    auto sha = cdn::file_sha256_hex(path);
    ASSERT_TRUE(sha) << sha.error();
    EXPECT_EQ(*sha, listed->second) << name << ": retrained? put its size and digest into deploy/profile.json";
  }
}

}  // namespace
}  // namespace brenquist::recognition
