/*
 * Runs the listing and the reading of a chosen folder against real files in the temporary
 * directory. Tests build a tree below picked_ and pass it to list_folder or read_folder_file. The
 * last one goes through the two command bodies instead, where the folder must first be remembered
 * as picked and the file's contents come back through the blob store. Paths in the listing are
 * arrays of byte values, which text_of turns back into strings for comparison.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "cdn/blobs.h"
#include "cdn/cdn_module.h"
#include "folders/folders_module.h"
#include "lib/picked_files.h"
#include "lib/test_support.h"

namespace brenquist::folders {
namespace {

namespace fs = std::filesystem;

// Names arrive as JSON arrays of numbers because a JSON string cannot carry bytes that are not
// UTF-8.
std::string text_of(const json& bytes) {
  auto v = bytes.get<std::vector<std::uint8_t>>();
  return std::string(v.begin(), v.end());
}

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("bq-folders-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that was killed under the same process id may have left its tree here.
    fs::remove_all(root_);
    host_ = std::make_unique<brenquist::testing::FakeHost>(root_ / "host");
    cdn::register_state(host_->state);
    // The picked folder lies beside the host's own folder, so nothing the host writes can turn up
    // in a listing.
    picked_ = root_ / "Games";
    fs::create_directories(picked_);
  }
  void TearDown() override {
    host_.reset();
    fs::remove_all(root_);
  }
  void write(const fs::path& rel, const std::string& text) {
    fs::create_directories((picked_ / rel).parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // a test lists or reads it.
    std::ofstream(picked_ / rel, std::ios::binary) << text;
  }
  fs::path root_, picked_;
  std::unique_ptr<brenquist::testing::FakeHost> host_;
};

// Every file reaches the listing under the bytes of its name: names that are not UTF-8 (GBK, from an
// unpacked Chinese archive), names starting with ".", folders named "..x", names holding a backslash.
TEST_F(Folders, EveryFileIsListedWithTheBytesOfItsName) {
  const std::string gbk_name = "\xC6\xE5\xC6\xD7.pgn";  // 棋谱.pgn in GBK
  write(gbk_name, "gbk");
  write(".hidden.pgn", "hidden");
  write("..x/inner.pgn", "dots");
  write("a\\b.pgn", "backslash");
  write("sub/deeper/game.xqf", "deep");
  write("notes.md", "not a record, listed all the same");
  std::string error;
  json listing = list_folder(picked_, error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(text_of(listing["name"]), "Games");
  // A sorted map makes the comparison independent of the order in which the file system returns
  // the entries.
  std::map<std::string, std::uint64_t> files;
  for (const auto& f : listing["files"]) files[text_of(f["path"])] = f["size"].get<std::uint64_t>();
  EXPECT_EQ(files, (std::map<std::string, std::uint64_t>{{gbk_name, 3},
                                                         {".hidden.pgn", 6},
                                                         {"..x/inner.pgn", 4},
                                                         {"a\\b.pgn", 9},
                                                         {"sub/deeper/game.xqf", 4},
                                                         {"notes.md", 33}}));
  EXPECT_TRUE(listing["skipped"].empty()) << listing["skipped"];
}

// What is left out is listed with its reason: links are not followed, folders we may not read are named.
TEST_F(Folders, WhatIsLeftOutIsListedWithItsReason) {
  write("real.pgn", "x");
  // The listing must report the link itself, so it does not matter whether the target exists on
  // this machine.
  fs::create_symlink("/etc/hostname", picked_ / "link.pgn");
  fs::create_directory_symlink("/etc", picked_ / "linked-folder");
  ::mkfifo((picked_ / "pipe.pgn").c_str(), 0600);
  write("closed/inside.pgn", "x");
  ::chmod((picked_ / "closed").c_str(), 0);
  const bool root = ::geteuid() == 0;  // root reads every folder
  std::string error;
  json listing = list_folder(picked_, error);
  ::chmod((picked_ / "closed").c_str(), 0755);
  // The mode is restored before any check, so TearDown can empty and delete the folder even when a
  // check fails.
  std::map<std::string, std::string> skipped;
  for (const auto& s : listing["skipped"]) skipped[text_of(s["path"])] = s["reason"];
  std::map<std::string, std::string> want = {
      {"link.pgn", kSkippedLink}, {"linked-folder", kSkippedLink}, {"pipe.pgn", kSkippedSpecial}};
  if (!root) want["closed"] = kSkippedUnreadable;
  EXPECT_EQ(skipped, want);
  // Root also finds closed/inside.pgn next to real.pgn, which makes two files; any other user gets
  // real.pgn alone.
  EXPECT_EQ(listing["files"].size(), root ? 2u : 1u);
}

TEST_F(Folders, AListingStopsAtItsBoundAndSaysSo) {
  // Five files beyond the bound: 20,000 are listed, and the rest give one "too_many" entry
  // together, not one each.
  for (std::size_t i = 0; i < kMaxEntries + 5; ++i) std::ofstream(picked_ / ("g" + std::to_string(i) + ".fen"));
  std::string error;
  json listing = list_folder(picked_, error);
  EXPECT_EQ(listing["files"].size(), kMaxEntries);
  ASSERT_EQ(listing["skipped"].size(), 1u);
  EXPECT_EQ(listing["skipped"][0]["reason"], kSkippedTooMany);
}

TEST_F(Folders, FilesAreReadBelowTheFolderOnlyAndNeverThroughALink) {
  write("..x/inner.pgn", "dots");
  write("\xC6\xE5.pgn", "gbk");
  fs::create_directory_symlink("/etc", picked_ / "etc");
  fs::create_symlink("/etc/hostname", picked_ / "host.pgn");
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(read_folder_file(picked_, "..x/inner.pgn", bytes, error)) << error;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "dots");
  EXPECT_TRUE(read_folder_file(picked_, "\xC6\xE5.pgn", bytes, error)) << error;
  // Several of these lead to a file that exists: "../Games/..x/inner.pgn" comes back to the file
  // read above, so the refusal must come from the ".." name and not from a missing file. The last
  // one, "..x", is a folder.
  for (const char* bad : {"../Games/..x/inner.pgn", "..x/../..x/inner.pgn", "./..x/inner.pgn", "/etc/hostname", "",
                          "..x//inner.pgn", "etc/hostname", "host.pgn", "..x"}) {
    // Cleared each time, so that every bad path has to set an error text of its own.
    error.clear();
    EXPECT_FALSE(read_folder_file(picked_, bad, bytes, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST_F(Folders, TheCommandsServeOnlyAFolderTheUserChose) {
  write("a/b.pgn", "[Event \"x\"]");
  const json list_args = {{"folder", picked_.string()}};
  const json read_args = {{"folder", picked_.string()}, {"path", std::vector<int>{'a', '/', 'b', '.', 'p', 'g', 'n'}}};
  // The folder exists and is readable, yet both commands refuse it until remember is called below.
  EXPECT_EQ(folder_list_files(list_args, host_->ctx).error, "the folder was not chosen in the folder dialog");
  EXPECT_EQ(folder_read_file(read_args, host_->ctx).error, "the folder was not chosen in the folder dialog");
  picked_files::remember(picked_);
  Reply listed = folder_list_files(list_args, host_->ctx);
  ASSERT_TRUE(listed.ok) << listed.error;
  EXPECT_EQ(listed.value["files"].size(), 1u);
  Reply read = folder_read_file(read_args, host_->ctx);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value["total"], 11);
  // The reply holds only an id and the size, 11 bytes here; the contents are fetched from the blob
  // store in the same host's state, as base64 text.
  auto chunk = host_->state.get<cdn::CdnBlobs>().read_chunk(read.value["id"].get<std::uint64_t>(), 0);
  ASSERT_TRUE(chunk.ok());
  EXPECT_EQ(*chunk, cdn::base64_encode(reinterpret_cast<const std::uint8_t*>("[Event \"x\"]"), 11));
}

}  // namespace
}  // namespace brenquist::folders
