// The training tools of the recognition models (tools/recognition-models), checked in Python with the
// tools' folder and a scratch folder as arguments; a check exits with 77 when numpy or torch is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::pair<int, std::string> run_check(const std::string& script) {
  char dir[] = "/tmp/recognition-tools-XXXXXX";
  if (!mkdtemp(dir)) return {-1, "cannot make a scratch folder"};
  const std::string d = dir;
  std::ofstream(d + "/check.py") << script;
  std::filesystem::create_directory(d + "/scratch");
  const std::string cmd = "/usr/bin/python3 '" + d + "/check.py' '" BRENQUIST_TRAINED_MODELS_DIR "' '" + d +
                          "/scratch' >'" + d + "/out.txt' 2>&1";
  const int status = std::system(cmd.c_str());
  std::stringstream out;
  out << std::ifstream(d + "/out.txt").rdbuf();
  std::filesystem::remove_all(d);
  return {status, out.str()};
}

// Training reads its samples from the shards on disk as batches need them: each sample of a batch is
// the one stored (both arrays of the same sample), every stored sample comes up, a cache given a weight
// comes up that much more often, shards added later are picked up and one still being written is not,
// and a shard whose arrays are compressed is refused rather than misread.
TEST(RecognitionTrainingTools, StreamedBatchesAreTheStoredSamples) {
  const auto [status, out] = run_check(R"PY(
import os, random, sys
try:
    import numpy as np
    import torch
except ImportError:
    sys.exit(77)
tools, d = sys.argv[1], sys.argv[2]
sys.path.insert(0, tools)
import train

def sample(uid):  # the arrays of sample uid, as draw.py would store them
    g = np.random.default_rng(uid)
    return {'boards': g.integers(0, 256, (2, 5, 4, 3), dtype=np.uint8), 'classes': np.full((10, 9), uid, np.int64)}

def shard(path, uids, save=np.savez):
    rows = [sample(u) for u in uids]
    save(path, **{k: np.stack([r[k] for r in rows]) for k in rows[0]})

os.makedirs(f'{d}/a'); os.makedirs(f'{d}/b')
shard(f'{d}/a/shard-00000.npz', range(0, 20))
shard(f'{d}/a/shard-00001.npz', range(100, 107))
shard(f'{d}/b/shard-00000.npz', range(200, 220))
shard(f'{d}/b/shard-00001.tmp.npz', range(300, 320))  # a shard still being written
shards = train.Shards(f'{d}/a,{d}/b*3', ['boards', 'classes'])
assert shards.refresh() == 47
random.seed(5)
seen = []
for _ in range(150):
    batch = shards.take(24)
    assert batch['boards'].shape == (24, 2, 5, 4, 3) and batch['boards'].dtype == torch.uint8
    for boards, classes in zip(batch['boards'], batch['classes']):
        uid = int(classes[0, 0])
        assert (classes == uid).all()
        assert np.array_equal(boards.numpy(), sample(uid)['boards']), uid
        seen.append(uid)
assert set(seen) == set(range(0, 20)) | set(range(100, 107)) | set(range(200, 220)), 'every stored sample comes up'
share = sum(u >= 200 for u in seen) / len(seen)
assert abs(share - 60 / 87) < 0.03, share  # b's 20 samples weigh three times a's 27
shard(f'{d}/a/shard-00002.npz', range(400, 410))  # drawn while training runs
assert shards.refresh() == 57
shard(f'{d}/c.npz', range(3), np.savez_compressed)
try:
    train.stored_arrays(f'{d}/c.npz', ['boards'])
    sys.exit('a compressed shard was read')
except ValueError:
    pass

)PY");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "the training tools need python3 with numpy and torch (packages python3-numpy, python3-torch)";
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
