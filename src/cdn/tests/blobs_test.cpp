// The blob store: ids, chunking, removal, Base64.
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "cdn/blobs.h"
#include "cdn/testing/tls_test_server.h"

namespace brenquist::cdn {
namespace {

using testing::base64_decode;

// The values repeat every 251 bytes, a prime that does not divide the chunk size, so a chunk taken
// from the wrong place shows up: byte 0 is 7, while byte 49152, the first of the second chunk, is
// 16.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 131 + 7) % 251);
  return v;
}

TEST(Base64, KnownVectors) {
  auto enc = [](std::string s) { return base64_encode(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  EXPECT_EQ(enc(""), "");
  EXPECT_EQ(enc("f"), "Zg==");
  EXPECT_EQ(enc("fo"), "Zm8=");
  EXPECT_EQ(enc("foo"), "Zm9v");
  EXPECT_EQ(enc("foobar"), "Zm9vYmFy");
  // These 24 bits split into the values 62, 63, 62, 63, the two symbols in which the standard and
  // the URL-safe alphabets differ.
  std::vector<std::uint8_t> hi = {0xfb, 0xff, 0xbf};
  EXPECT_EQ(base64_encode(hi.data(), hi.size()), "+/+/");
}

TEST(CdnBlobs, IdsStartAtOneAndAreNeverReused) {
  CdnBlobs store;
  EXPECT_EQ(*store.insert({1}), 1u);
  EXPECT_EQ(*store.insert({2}), 2u);
  // The entry has to be gone before the next insert, otherwise a store that reuses freed ids would
  // pass.
  EXPECT_EQ(*store.read_chunk(1, 0), "AQ==");  // drops id 1
  EXPECT_EQ(*store.insert({3}), 3u);
}

struct ChunkCase {
  std::size_t size;
  std::vector<std::size_t> chunk_chars;  // expected Base64 length of each chunk read from offset 0 on
};

// A full chunk is 49152 raw bytes, which are 16384 groups of three and so 65536 characters. The
// sizes sit one below, at and one above that limit, and at and above its double. An exact multiple
// must end with its last full chunk, without an extra empty read.
TEST(CdnBlobs, ChunkTable) {
  const ChunkCase cases[] = {
      {1, {4}},
      {49151, {65536}},
      {49152, {65536}},
      {49153, {65536, 4}},
      {98304, {65536, 65536}},
      {98305, {65536, 65536, 4}},
  };
  for (const auto& c : cases) {
    CdnBlobs store;
    auto bytes = pattern(c.size);
    auto id = *store.insert(bytes);
    std::vector<std::uint8_t> got;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < c.chunk_chars.size(); ++i) {
      ASSERT_TRUE(store.contains(id)) << "size " << c.size << " chunk " << i;
      auto text = *store.read_chunk(id, offset);
      EXPECT_EQ(text.size(), c.chunk_chars[i]) << "size " << c.size << " chunk " << i;
      // Padding may appear only in the last chunk, so that the joined texts remain one valid
      // Base64 string.
      if (i + 1 < c.chunk_chars.size()) EXPECT_EQ(text.find('='), std::string::npos);
      auto part = base64_decode(text);
      got.insert(got.end(), part.begin(), part.end());
      // Offsets count raw bytes, not Base64 characters, so a full chunk moves on by 49152.
      offset += part.size();
    }
    EXPECT_EQ(got, bytes) << "size " << c.size;
    EXPECT_FALSE(store.contains(id)) << "the last chunk drops the entry (size " << c.size << ")";
    EXPECT_EQ(*store.read_chunk(id, 0), "") << "a dropped entry reads as empty";
  }
}

TEST(CdnBlobs, OneByteTailEndsInTwoPads) {
  CdnBlobs store;
  auto id = *store.insert(pattern(49153));
  // This read leaves one byte over, so the entry must survive it for the tail to be readable.
  ASSERT_EQ(store.read_chunk(id, 0)->size(), 65536u);
  auto tail = *store.read_chunk(id, 49152);
  ASSERT_EQ(tail.size(), 4u);
  EXPECT_EQ(tail.substr(2), "==");
}

TEST(CdnBlobs, ReadsAtOrPastTheEndUnknownIdsAndHugeOffsets) {
  CdnBlobs store;
  auto a = *store.insert(pattern(10));
  EXPECT_EQ(*store.read_chunk(a, 10), "");  // at the end: empty and dropped
  EXPECT_FALSE(store.contains(a));

  // Adding a chunk size of 49152 to this offset would wrap round to 49151 and look like a valid
  // end, so the bound has to hold without such a sum.
  auto b = *store.insert(pattern(10));
  EXPECT_EQ(*store.read_chunk(b, std::numeric_limits<std::uint64_t>::max()), "");  // no overflow
  EXPECT_FALSE(store.contains(b));

  // Here even adding the body's 10 bytes wraps, to 4.
  auto c = *store.insert(pattern(10));
  EXPECT_EQ(*store.read_chunk(c, std::numeric_limits<std::uint64_t>::max() - 5), "");
  EXPECT_FALSE(store.contains(c));

  auto empty = *store.insert({});  // an empty body (a staged image may be one)
  EXPECT_EQ(*store.read_chunk(empty, 0), "");
  EXPECT_FALSE(store.contains(empty));

  EXPECT_EQ(*store.read_chunk(999, 0), "");  // never issued
  // Ids start at 1, so 0 is unknown as well.
  EXPECT_EQ(*store.read_chunk(0, 0), "");
  EXPECT_EQ(store.size(), 0u);
}

// Reading 3 bytes from offset 97 reaches the end and drops the entry, although bytes 0 to 96 were
// not read: removal depends on reaching the end, not on having delivered everything.
TEST(CdnBlobs, MiddleOffsetReadsFromThere) {
  CdnBlobs store;
  auto bytes = pattern(100);
  auto id = *store.insert(bytes);
  auto text = *store.read_chunk(id, 97);
  EXPECT_EQ(base64_decode(text), std::string(bytes.begin() + 97, bytes.end()));
  EXPECT_FALSE(store.contains(id));
}

TEST(CdnBlobs, ConcurrentInsertsGetDistinctIds) {
  CdnBlobs store;
  constexpr int kEach = int(CdnBlobs::kMaxEntries / 8);  // all of them fit in the store
  std::vector<std::uint64_t> ids(8 * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Each thread writes its own range of slots, so the vector needs no lock and only the store
      // is contended.
      for (int i = 0; i < kEach; ++i) ids[t * kEach + i] = *store.insert({static_cast<std::uint8_t>(i)});
    });
  for (auto& th : threads) th.join();
  // Sorting puts equal ids side by side, where adjacent_find detects them.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.front(), 1u);
  EXPECT_EQ(store.size(), ids.size());
}


TEST(CdnBlobs, TheStoreIsBoundedAndMakesRoomAsBodiesAreReadOut) {
  CdnBlobs blobs;
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < CdnBlobs::kMaxEntries; ++i) {
    auto id = blobs.insert({1, 2, 3});
    ASSERT_TRUE(id) << i << ": " << id.error();
    ids.push_back(*id);
  }
  auto over = blobs.insert({4});
  ASSERT_FALSE(over);
  // The text fixes both totals: 256 entries of 3 bytes make 768. A change of kMaxEntries or of the
  // body size above needs this line changed too.
  EXPECT_EQ(over.error(), "blob store full: 256 unread bodies of 768 bytes are held; read them out first");
  ASSERT_TRUE(blobs.read_chunk(ids.front(), 0));  // the last chunk removes the entry
  EXPECT_TRUE(blobs.insert({5}));
  // One entry out and one in brings the store back to its limit, which also shows that the refused
  // body was not counted.
  EXPECT_EQ(blobs.size(), CdnBlobs::kMaxEntries);
}

}  // namespace
}  // namespace brenquist::cdn
