/*
 * Runs the recognition commands that move image files, calling their bodies directly with JSON
 * arguments against a fake host. A picture is remembered as picked, copied into the private
 * staging folder, and read from there into the blob store, which hands it out in chunks. The tests
 * follow that path and its refusals: which sources are accepted, the names and modes of the
 * copies, the size bound, and removal at the end. Each test has its own temporary folder, host and
 * blob store. The last part checks which command names get a body.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "cdn/blobs.h"
#include "cdn/cdn_module.h"
#include "cdn/testing/tls_test_server.h"
#include "fixtures.h"
#include "lib/picked_files.h"
#include "lib/test_support.h"
#include "recognition/recognition_module.h"
#include "recognition/staging.h"

namespace brenquist::recognition {
namespace {

namespace fs = std::filesystem;
using fixtures::read_file;
using fixtures::write_file;

// Uses lstat, so a link reports its own mode and not that of its target. If the call fails, the
// test records a failure and the zeroed struct gives mode 0.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

class Staging : public ::testing::Test {
 protected:
  Staging() : host(dir.path()) { cdn::register_state(host.state); }
  fs::path staging_dir() { return *recognition_temp_dir(host.ctx.paths.temp_dir); }
  Reply call(CommandBody body, json args) { return body(args, host.ctx); }
  // Stages a file as the interface does after the user chose it in the open dialog.
  Reply stage(const fs::path& source) {
    picked_files::remember(source);
    return call(recognition_stage_image, {{"sourcePath", source.string()}});
  }

  // Declared before host, which is built from its path: members are constructed in this order and
  // destroyed in reverse.
  cdn::testing::TempDir dir;
  brenquist::testing::FakeHost host;
};

// The known extensions are kept in lower case, and a missing or other one becomes png. The bytes
// are plain text, so staging does not depend on the content being a picture.
TEST_F(Staging, StageImageTable) {
  const std::vector<uint8_t> bytes = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  struct Case {
    const char* source;
    const char* staged;
  } cases[] = {
      {"photo.JPG", "source.jpg"}, {"a.jpeg", "source.jpeg"}, {"b.WebP", "source.webp"}, {"c.png", "source.png"},
      {"board.gif", "source.png"}, {"noext", "source.png"},   {"d.tiff", "source.png"},
  };
  for (const auto& c : cases) {
    fs::path src = dir.path() / c.source;
    write_file(src, bytes);
    if (std::string(c.source) == "c.png") {  // a picked file may be a link to the picture
      fs::rename(src, dir.path() / "real-c.png");
      // The picked path is now the link itself, so the checks below show that the target's content
      // is copied, not the link.
      fs::create_symlink(dir.path() / "real-c.png", src);
    }
    Reply r = stage(src);
    ASSERT_TRUE(r.ok) << c.source << ": " << r.error;
    fs::path staged = r.value.get<std::string>();
    EXPECT_EQ(staged, staging_dir() / c.staged) << c.source;
    EXPECT_EQ(read_file(staged), bytes) << c.source;  // the content is copied unchanged
    // On Linux a link would show 0777 here, so this also shows that the staged entry is a file of
    // its own.
    EXPECT_EQ(mode_of(staged), 0600u) << c.source;
    // All cases share one folder. Staging a.jpeg after photo.JPG writes source.jpeg, which does
    // not overwrite source.jpg, so the older file has to be removed explicitly.
    EXPECT_EQ(std::distance(fs::directory_iterator(staging_dir()), fs::directory_iterator()), 1)
        << "an earlier source stayed beside " << c.staged;
  }
  EXPECT_EQ(mode_of(staging_dir()), 0700u);
  // Nothing but the staged files (no temporary names left behind).
  for (const auto& e : fs::directory_iterator(staging_dir()))
    EXPECT_EQ(e.path().filename().string().rfind("source.", 0), 0u) << e.path();
}

TEST_F(Staging, StagingErrorsAndTheStagedFileItself) {
  // A missing file, a folder and an empty path. Each goes through remember first, and the bare
  // error text differs from the one for a file that was not chosen, which adds a reason after a
  // colon.
  for (std::string bad : {(dir.path() / "missing.png").string(), dir.path().string(), std::string()}) {
    Reply r = stage(bad);
    ASSERT_FALSE(r.ok) << bad;
    EXPECT_EQ(r.error, "image_unreadable") << bad;
  }
  fs::path src = dir.path() / "x.png";
  write_file(src, {1, 2, 3});
  Reply first = stage(src);
  ASSERT_TRUE(first.ok);
  const std::string staged = first.value.get<std::string>();
  struct stat before {};
  ::stat(staged.c_str(), &before);
  // Goes through call and not stage, so this path is never remembered: a file already in the
  // staging folder is accepted for being there. A copy that replaced it by a new file would change
  // the inode compared below.
  Reply again = call(recognition_stage_image, {{"sourcePath", staged}});
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value.get<std::string>(), staged);
  struct stat after {};
  ::stat(staged.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not copied over itself
}

// A page cannot have the host copy a file the user did not choose (and then read it back).
TEST_F(Staging, OnlyFilesChosenInTheDialogAreStaged) {
  fs::path secret = dir.path() / "id_key.png";
  write_file(secret, {'k', 'e', 'y'});
  ::chmod(secret.c_str(), 0600);
  fs::path link = dir.path() / "link.png";
  fs::create_symlink("/etc/passwd", link);
  fs::path chosen = dir.path() / "chosen.png";
  write_file(chosen, {1, 2, 3});
  // One file is remembered before the refusals, so they cannot come merely from an empty list of
  // choices.
  picked_files::remember(chosen);
  // The link has an ordinary picture name but leads to a file nobody chose, and the last path
  // spells the unchosen key file with an extra dot component.
  for (const fs::path& p : {secret, fs::path("/etc/passwd"), link, dir.path() / "." / "id_key.png"}) {
    Reply r = call(recognition_stage_image, {{"sourcePath", p.string()}});
    ASSERT_FALSE(r.ok) << p;
    EXPECT_EQ(r.error, "image_unreadable: the file was not chosen in the open dialog") << p;
  }
  EXPECT_FALSE(fs::exists(staging_dir() / "source.png"));
  // The chosen file, named another way (through a link to it), is staged.
  fs::create_symlink(chosen, dir.path() / "to-chosen.png");
  EXPECT_TRUE(call(recognition_stage_image, {{"sourcePath", (dir.path() / "to-chosen.png").string()}}).ok);
  // A file the host staged itself (the pasted clipboard image) may be staged again.
  write_file(staging_dir() / "clipboard.png", {9});
  Reply pasted = call(recognition_stage_image, {{"sourcePath", (staging_dir() / "clipboard.png").string()}});
  ASSERT_TRUE(pasted.ok) << pasted.error;
  EXPECT_EQ(read_file(pasted.value.get<std::string>()), std::vector<uint8_t>({9}));
}

// A picked file is read only up to a bound: a huge file (here a sparse one, which takes no disk) is
// refused from its size, without being read.
TEST_F(Staging, AFileAboveTheBoundIsNotStaged) {
  const fs::path big = dir.path() / "huge.png";
  write_file(big, {0x89, 'P', 'N', 'G'});
  fs::resize_file(big, kMaxImageFileBytes + 1);
  Reply r = stage(big);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "image_unreadable: the file is larger than 64 MB");
  EXPECT_FALSE(fs::exists(staging_dir() / "source.png"));
  // The bound itself is still allowed: one byte more was refused above, and exactly
  // kMaxImageFileBytes is staged.
  fs::resize_file(big, kMaxImageFileBytes);
  EXPECT_TRUE(stage(big).ok);
}

TEST_F(Staging, StagedFilesAreRemovedWhenTheApplicationEnds) {
  fs::path src = dir.path() / "p.jpg";
  write_file(src, {1});
  ASSERT_TRUE(stage(src).ok);
  // Puts a second file, the crop, beside the staged source, so the removal has to clear more than
  // one name.
  ASSERT_TRUE(call(recognition_save_cropped_image, {{"bytes", {1, 2}}}).ok);
  // The path is kept from before the removal, so the check afterwards does not ask
  // recognition_temp_dir for the folder again.
  const fs::path staged = staging_dir();
  remove_staged_files(host.ctx.paths.temp_dir);
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_TRUE(fs::exists(src)) << "the user's own file is untouched";
}

TEST_F(Staging, ReadImageGoesThroughTheBlobStore) {
  fs::path src = dir.path() / "big.png";
  std::vector<uint8_t> bytes(60000);
  // The pattern wraps at 256 (index 37 gives 259, stored as 3) and runs through all byte values
  // before repeating.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
  write_file(src, bytes);
  std::string staged = stage(src).value.get<std::string>();
  Reply r = call(recognition_read_image, {{"path", staged}});
  ASSERT_TRUE(r.ok) << r.error;
  // The first blob gets id 1, while id 0 is the handle of an empty file, as checked below.
  EXPECT_EQ(r.value.dump(), R"({"id":1,"total":60000})");
  auto& blobs = host.state.get<cdn::CdnBlobs>();
  auto chunk = blobs.read_chunk(1, 0);
  ASSERT_TRUE(chunk.ok());
  // A chunk is the base64 text of kChunkBytes raw bytes, so the 60000 byte buffer must be at least
  // that long.
  EXPECT_EQ(*chunk, cdn::base64_encode(bytes.data(), cdn::CdnBlobs::kChunkBytes));

  // An empty staged file is the empty handle and stores nothing.
  write_file(dir.path() / "empty.png", {});
  staged = stage(dir.path() / "empty.png").value.get<std::string>();
  Reply empty = call(recognition_read_image, {{"path", staged}});
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.value.dump(), R"({"id":0,"total":0})");
  // Still the one blob of the first read: the empty file added none, and reading a chunk did not
  // release it.
  EXPECT_EQ(blobs.size(), 1u);
}

TEST_F(Staging, ReadsAreServedOnlyFromTheStagingFolder) {
  fs::path outside = dir.path() / "secret.txt";
  write_file(outside, {'s', 'e', 'c', 'r', 'e', 't'});
  // The link takes the very name a staged png would have, so neither the name nor the folder it
  // lies in is enough to have it read.
  fs::path link = staging_dir() / "source.png";
  fs::create_symlink(outside, link);
  // In order: a file outside, a link leading outside, a path climbing out through the parent, a
  // relative name, and a file missing from the folder.
  for (std::string p : {outside.string(), link.string(), (staging_dir() / ".." / "secret.txt").string(),
                        std::string("source.png"), (staging_dir() / "missing.jpg").string()}) {
    Reply r = call(recognition_read_image, {{"path", p}});
    ASSERT_FALSE(r.ok) << p;
    EXPECT_EQ(r.error.rfind("image_unreadable: ", 0), 0u) << p << ": " << r.error;
  }
  EXPECT_EQ(host.state.get<cdn::CdnBlobs>().size(), 0u);
}

TEST_F(Staging, SaveCroppedImage) {
  Reply none = call(recognition_save_cropped_image, {{"bytes", json::array()}});
  ASSERT_FALSE(none.ok);
  EXPECT_EQ(none.error, "image_unreadable");
  // The second image is shorter than the first, so bytes left over from the earlier crop would
  // show in the comparison.
  for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{0xff, 0xd8, 0xff, 1}, std::vector<uint8_t>{9}}) {
    Reply r = call(recognition_save_cropped_image, {{"bytes", bytes}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(fs::path(r.value.get<std::string>()), staging_dir() / "cropped.jpg");
    EXPECT_EQ(read_file(r.value.get<std::string>()), bytes);  // replaced each time
    EXPECT_EQ(mode_of(r.value.get<std::string>()), 0600u);
  }
}

TEST_F(Staging, FolderOwnershipAndMode) {
  fs::path d = dir.path() / "priv";
  ASSERT_TRUE(ensure_private_dir(d).ok());
  EXPECT_EQ(mode_of(d), 0700u);
  ::chmod(d.c_str(), 0777);
  ASSERT_TRUE(ensure_private_dir(d).ok());
  EXPECT_EQ(mode_of(d), 0700u);  // tightened
  fs::path link = dir.path() / "link";
  fs::create_directory_symlink(d, link);
  // Refused although the link's target is a folder that has just passed the same check.
  EXPECT_FALSE(ensure_private_dir(link).ok());
  // Giving a folder to another user needs root, so this part is skipped for ordinary users. The id
  // only has to differ from the caller's, which is 0 here.
  if (::geteuid() == 0) {
    fs::path other = dir.path() / "other";
    fs::create_directory(other);
    ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    auto s = ensure_private_dir(other);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("another user"), std::string::npos);
  }
}

}  // namespace
}  // namespace brenquist::recognition

namespace brenquist::recognition {
namespace {

// Keeps the bodies instead of running them. The map sorts by name, so the expected list is
// alphabetical whatever the order of installation, and a command set twice would appear once.
class RecordingRegistry : public CommandRegistry {
 public:
  void set_body(const std::string& command, CommandBody body) override { bodies[command] = std::move(body); }
  std::map<std::string, CommandBody> bodies;
};

TEST(RecognitionModule, InstallsTheSevenBodies) {
  RecordingRegistry registry;
  install_commands(registry);
  std::vector<std::string> names;
  for (const auto& [name, body] : registry.bodies) {
    names.push_back(name);
    EXPECT_TRUE(bool(body)) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"recognition_ensure_models", "recognition_models_cached",
                                             "recognition_paste_clipboard_image", "recognition_read_image",
                                             "recognition_save_cropped_image", "recognition_stage_image",
                                             "recognize_xiangqi_board"}));
}

}  // namespace
}  // namespace brenquist::recognition
