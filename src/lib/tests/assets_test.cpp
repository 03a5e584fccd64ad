/*
 * Checks the asset table by packing small sets of files with pack_assets, opening the blob with
 * from_owned_blob and asking for paths through resolve, which gives the key, or serve, which gives
 * body and content type. The rules for content type and caching are tested on bare paths, without
 * a table. Tests share no table, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "lib/assets.h"

namespace brenquist {
namespace {

// Holds a target for each lookup rule, plus a body of 200014 bytes, an empty file and a key with a
// space for the serving and decoding cases.
AssetTable sample() {
  return AssetTable::from_owned_blob(pack_assets({
      {"/index.html", "<p>index</p>"},
      {"/library.html", "<p>library</p>"},
      {"/play.html", "<p>play</p>"},
      {"/books/index.html", "<p>books</p>"},
      {"/assets/entry-1a2b.js", std::string(200000, 'x') + "console.log(1)"},
      {"/assets/style.css", "body{}"},
      {"/empty.txt", ""},
      {"/route-manifest.json", "{}"},
      {"/a b.png", "png"},
  }));
}

struct LookupCase {
  const char* request;
  const char* key;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.request; }

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, FollowsPathThenHtmlThenIndexThenRootIndex) {
  auto table = sample();
  EXPECT_EQ(table.resolve(GetParam().request), GetParam().key) << GetParam().request;
}

// "/books" has neither an exact key nor a "/books.html", so it ends at "/books/index.html". A
// trailing slash, another letter case or a bad escape such as "%zz" finds no page and falls to the
// root index, while "%20" is decoded to a space before the lookup.
INSTANTIATE_TEST_SUITE_P(Table, Lookup,
                         ::testing::Values(LookupCase{"/index.html", "/index.html"},
                                           LookupCase{"/", "/index.html"},
                                           LookupCase{"/library", "/library.html"},
                                           LookupCase{"/play", "/play.html"},
                                           LookupCase{"/books", "/books/index.html"},
                                           LookupCase{"/assets/style.css", "/assets/style.css"},
                                           LookupCase{"/book/12/item/7", "/index.html"},
                                           LookupCase{"/library/", "/index.html"},
                                           LookupCase{"/a%20b.png", "/a b.png"},
                                           LookupCase{"/bad%zz", "/index.html"},
                                           LookupCase{"/LIBRARY", "/index.html"}));

TEST(Assets, ServesDecompressedBytesWithTheirContentType) {
  auto table = sample();
  auto page = table.serve("/library");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "<p>library</p>");
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  auto script = table.serve("/assets/entry-1a2b.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->body.size(), 200000u + 14);
  EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
  auto empty = table.serve("/empty.txt");
  // An empty file is still a hit; a false result here would mean that the path was not found.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->body, "");
}

TEST(Assets, ContentTypesByExtension) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/a.html", "text/html; charset=utf-8"}, {"/a.js", "text/javascript; charset=utf-8"},
      {"/a.css", "text/css; charset=utf-8"},   {"/a.json", "application/json"},
      {"/a.webp", "image/webp"},               {"/a.png", "image/png"},
      {"/a.JPG", "image/jpeg"},                {"/a.jpeg", "image/jpeg"},
      {"/a.wav", "audio/wav"},                 {"/a.ttf", "font/ttf"},
      {"/favicon.ico", "image/x-icon"},        {"/a.svg", "image/svg+xml"},
      {"/noext", "application/octet-stream"},  {"/dir.v2/noext", "application/octet-stream"},
  };
  // The extension matches whatever its letter case, as in "/a.JPG", and a dot in a directory name
  // does not start one, as in "/dir.v2/noext".
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(Assets, OnlyTheBuildsHashedFilesMayBeKept) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/assets/index-DskbqtgQ.js", "max-age=31536000, immutable"},
      {"/assets/wood-oak-BxYwNA2C.jpg", "max-age=31536000, immutable"},
      {"/index.html", "no-cache"},
      {"/explore.html", "no-cache"},
      {"/book/index.html", "no-cache"},
      {"/dev/assets/x.js", "no-cache"},
      {"/assets", "no-cache"},
  };
  // The key has to start with "/assets/", so "/dev/assets/x.js" does not qualify. 31536000 seconds
  // are 365 days, during which a browser need not ask again, so changed content there needs a new
  // file name.
  for (const auto& [key, value] : cases) EXPECT_EQ(cache_control_for(key), value) << key;
}

TEST(Assets, WithoutAnIndexNothingAnswersAnUnknownPath) {
  auto table = AssetTable::from_owned_blob(pack_assets({{"/a.js", "1"}}));
  // With no root index to fall back on, a miss gives an empty result and not an exception.
  EXPECT_FALSE(table.serve("/nothing"));
  EXPECT_TRUE(table.serve("/a.js"));
}

TEST(Assets, RejectsMalformedBlobs) {
  std::string good = pack_assets({{"/index.html", "x"}});
  std::string bad_magic = good;
  bad_magic[0] = 'X';
  EXPECT_THROW(AssetTable::from_owned_blob(bad_magic), std::runtime_error);
  EXPECT_THROW(AssetTable::from_owned_blob(good.substr(0, good.size() - 3)), std::runtime_error);
  EXPECT_THROW(AssetTable::from_owned_blob("BQA1"), std::runtime_error);
  // Corrupted compressed bytes fail when served, not silently.
  std::string corrupt = good;
  // XOR with a non-zero value is sure to change the byte. The length stays the same, so opening
  // the blob still succeeds and the error appears only when serve decompresses the file.
  corrupt.back() = static_cast<char>(corrupt.back() ^ 0x5a);
  corrupt[corrupt.size() - 2] = static_cast<char>(corrupt[corrupt.size() - 2] ^ 0x5a);
  auto table = AssetTable::from_owned_blob(corrupt);
  EXPECT_THROW(table.serve("/index.html"), std::runtime_error);
}

}  // namespace
}  // namespace brenquist
