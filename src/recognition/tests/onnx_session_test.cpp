/*
 * Exercises the session cache behind run_onnx, which has one slot for pose and one for layout and
 * reloads a slot when its path changes. Small generated models with fixed outputs make the loaded
 * model recognizable from its result, while session_cache_info() exposes paths and load counts.
 * The cache is shared by the whole process, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "cdn/testing/tls_test_server.h"
#include "recognition/onnx_session.h"
#include "test_models.h"

namespace brenquist::recognition {
namespace {

namespace otm = onnx_test_models;

class SessionCache : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_hooks::reset_sessions();
    a = (dir.path() / "a.onnx").string();
    b = (dir.path() / "b.onnx").string();
    garbage = (dir.path() / "garbage.onnx").string();
    layout = (dir.path() / "layout.onnx").string();
    // Model a peaks at bin 10 of 16 and model b at bin 12, so the peak in the first output tells
    // which of them ran.
    otm::write_pose_model(a, otm::simcc_bins({10, 10, 10, 10}, {1, 1, 1, 1}, 16),
                          otm::simcc_bins({1, 1, 1, 1}, {1, 1, 1, 1}, 16));
    otm::write_pose_model(b, otm::simcc_bins({12, 12, 12, 12}, {1, 1, 1, 1}, 16),
                          otm::simcc_bins({2, 2, 2, 2}, {1, 1, 1, 1}, 16));
    otm::write_layout_model(layout, std::vector<float>(1440, 0.25f));
    std::ofstream(garbage) << "this is not an ONNX model";
  }
  void TearDown() override { testing_hooks::reset_sessions(); }

  // The vector length must equal the product of the shape, here 196608. Zeros suffice because the
  // outputs do not depend on the input.
  static Tensor pose_input() { return Tensor{{1, 3, 256, 256}, std::vector<float>(3 * 256 * 256, 0.0f)}; }
  // The first output has shape 1 x 4 x 16, so its first 16 values are the first of four rows, and
  // the index of the largest is the bin.
  static size_t peak_of(const std::vector<Tensor>& out) { return argmax(std::span(out[0].data).first(16)); }

  cdn::testing::TempDir dir;
  std::string a, b, garbage, layout;
};

// Walks one slot through reuse, replacement and a failed replacement. The load count rises only
// for a successful load of a new path: 1 after two runs of a, 2 after b, still 2 after the broken
// file.
TEST_F(SessionCache, SamePathReusesNewPathReloadsFailedLoadKeepsTheOld) {
  auto first = run_onnx(a, "pose", pose_input());
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_EQ(first->size(), 2u);
  EXPECT_EQ(first->at(0).shape, (std::vector<int64_t>{1, 4, 16}));
  EXPECT_EQ(peak_of(*first), 10u);
  ASSERT_TRUE(run_onnx(a, "pose", pose_input()).ok());
  auto info = session_cache_info();
  EXPECT_EQ(info.pose_loads, 1u);
  EXPECT_EQ(info.pose_path, a);

  auto second = run_onnx(b, "pose", pose_input());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(peak_of(*second), 12u);
  info = session_cache_info();
  EXPECT_EQ(info.pose_loads, 2u);
  EXPECT_EQ(info.layout_loads, 0u);  // only the pose slot reloaded

  auto broken = run_onnx(garbage, "pose", pose_input());
  ASSERT_FALSE(broken.ok());
  EXPECT_FALSE(broken.error().empty());
  info = session_cache_info();
  EXPECT_EQ(info.pose_path, b);  // the old session stays
  EXPECT_EQ(info.pose_loads, 2u);
  // Asking for b again must work without a load, which proves that the kept session is usable and
  // not just its path.
  auto again = run_onnx(b, "pose", pose_input());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(peak_of(*again), 12u);
  EXPECT_EQ(session_cache_info().pose_loads, 2u);

  // Any role other than "pose" is the layout slot.
  Tensor layout_in{{1, 3, 315, 280}, std::vector<float>(3 * 315 * 280, 0.0f)};
  // The two role names share one slot, so the second call reuses the session and the count stays
  // at 1.
  ASSERT_TRUE(run_onnx(layout, "layout", layout_in).ok());
  ASSERT_TRUE(run_onnx(layout, "anything", layout_in).ok());
  info = session_cache_info();
  EXPECT_EQ(info.layout_loads, 1u);
  EXPECT_EQ(info.pose_path, b);
}

// The first call creates the cache even though its load fails. The pose-shaped input does not
// matter here, because the file cannot be loaded.
TEST_F(SessionCache, CacheIsAbsentUntilTheFirstInferenceAndFailedFirstLoadLeavesSlotEmpty) {
  EXPECT_FALSE(session_cache_info().created);
  auto broken = run_onnx(garbage, "layout", pose_input());
  ASSERT_FALSE(broken.ok());
  auto info = session_cache_info();
  EXPECT_TRUE(info.created);
  EXPECT_EQ(info.layout_path, "");
  EXPECT_EQ(info.layout_loads, 0u);
}

TEST_F(SessionCache, WrongInputShapeIsTheLibrarysError) {
  // 300 values fit the shape 3 x 10 x 10, so the tensor is consistent in itself and the error
  // comes from the mismatch with the model's 256 x 256 input.
  auto r = run_onnx(a, "pose", Tensor{{1, 3, 10, 10}, std::vector<float>(300, 0.0f)});
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
}

// The model is valid and its output has the usual length, but the elements are 64-bit integers.
// The error must mention the expected type.
TEST_F(SessionCache, NonFloatOutputIsAnError) {
  const std::string ints = (dir.path() / "ints.onnx").string();
  otm::write_constant_model(ints, {1, 3, 315, 280},
                            {{"logits", {1, 1440}, otm::ElemType::Int64, {}, std::vector<int64_t>(1440, 1)}});
  auto r = run_onnx(ints, "layout", Tensor{{1, 3, 315, 280}, std::vector<float>(3 * 315 * 280, 0.0f)});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("float32"), std::string::npos) << r.error();
}

// Six threads alternate between b and a, so they compete for the same pose slot and force reloads.
TEST_F(SessionCache, ConcurrentCallsAllSucceed) {
  std::vector<std::jthread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      auto r = run_onnx(i % 2 ? a : b, "pose", pose_input());
      // Two calls may interleave between loading and running: the run uses what the slot holds then.
      if (r.ok() && (peak_of(*r) == 10u || peak_of(*r) == 12u)) ++ok;
    });
  // Destroying a jthread joins it, so the counter is final when it is read below.
  threads.clear();
  EXPECT_EQ(ok.load(), 6);
}

// Model a is already loaded, so the failures show that even a ready session is not used once the
// lock is poisoned. The second round shows that a failed call does not clear that state.
TEST_F(SessionCache, PoisonedLockFailsEveryLaterCall) {
  ASSERT_TRUE(run_onnx(a, "pose", pose_input()).ok());
  testing_hooks::poison_sessions_lock();
  for (int i = 0; i < 2; ++i) {
    auto r = run_onnx(a, "pose", pose_input());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "poisoned lock: another task failed inside");
  }
}

}  // namespace
}  // namespace brenquist::recognition
