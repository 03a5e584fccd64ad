// The stand-in model set: real file names and sizes, and it reads its own painted board.
#include <gtest/gtest.h>

#include "cdn/testing/tls_test_server.h"
#include "fixtures.h"
#include "recognition/demo/demo_set.h"
#include "recognition/models.h"
#include "recognition/onnx_session.h"
#include "recognition/pipeline.h"

namespace brenquist::recognition {
namespace {

TEST(DemoSet, StandInsHaveThePublishedSizesAndReadThePaintedBoard) {
  testing_hooks::reset_sessions();
  cdn::testing::TempDir dir;
  demo::write_demo_set(dir.path());
  const auto pose = dir.path() / kPoseModelFile, layout = dir.path() / kLayoutModelFile;
  EXPECT_EQ(std::filesystem::file_size(pose), demo::kPoseSize);
  EXPECT_EQ(std::filesystem::file_size(layout), demo::kLayoutSize);

  auto r = recognize_xiangqi_board_sync(fixtures::read_file(dir.path() / demo::kDemoBoardFile), pose.string(), layout.string());
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& j = *r;
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 9; ++col) {
      const char label = demo::kDemoRows[row][col];
      EXPECT_EQ(j["layout"][row][col].get<std::string>(), std::string(1, label)) << row << "," << col;
      if (label == '.') continue;
      // the painted pieces lie on the cells the pose corners give: red pieces red, black ones not
      const double redness = j["cellRedness"][row][col].get<double>();
      if (label >= 'A' && label <= 'Z') EXPECT_GT(redness, 0.12) << row << "," << col;
      else EXPECT_LT(redness, 0.12) << row << "," << col;
    }
  testing_hooks::reset_sessions();
}

}  // namespace
}  // namespace brenquist::recognition
