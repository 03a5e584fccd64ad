// The built-in interface assets: a table from asset key ("/index.html") to Brotli-compressed bytes,
// packed into one blob at build time and decompressed per request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenquist {

// Blob layout: "BQA1", u32 little-endian length L, L bytes of JSON index
// [{"path": "/index.html", "offset": O, "size": S, "raw": R}, ...], then the data area; O is relative to
// the start of the data area, S is the compressed size, R the size once decompressed.
class AssetTable {
 public:
  struct Entry {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t raw_size = 0;
  };
  struct Served {
    std::string key;           // the asset that answered
    std::string content_type;  // from the key's extension
    std::string body;          // decompressed bytes
  };

  AssetTable() = default;
  // Reads the index of a blob that outlives the table; throws std::runtime_error for a malformed blob.
  static AssetTable from_blob(const std::uint8_t* data, std::size_t size);
  // Builds a table that owns its blob (tests).
  static AssetTable from_owned_blob(std::string blob);

  const Entry* find(std::string_view key) const;
  std::vector<std::string> keys() const;
  std::size_t size() const { return entries_.size(); }

  // Request path (without query or fragment, percent-encoded) to the asset that answers it: the path,
  // then path + ".html", then path + "/index.html", then "/index.html". nullopt when not even the index
  // exists. Throws std::runtime_error when the stored bytes do not decompress.
  std::optional<Served> serve(std::string_view request_path) const;
  // The key the lookup order picks, without decompressing; "" when none.
  std::string resolve(std::string_view request_path) const;

 private:
  std::map<std::string, Entry, std::less<>> entries_;
  std::shared_ptr<const std::string> owned_;
};

std::string content_type_for(std::string_view path);
// The Cache-Control of an asset key. The build's files under /assets/ carry a hash of their content in
// their names, so the web view may keep and reuse them (a file preloaded and then imported is read once);
// pages and every other key are checked again on each use.
std::string cache_control_for(std::string_view key);
std::string brotli_decompress(const std::uint8_t* data, std::size_t size, std::size_t raw_size);
// Decodes %XX escapes; nullopt for a malformed escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);
// Packs files into a blob of the layout above (tests and tools).
std::string pack_assets(const std::map<std::string, std::string>& files, int quality = 9);

}  // namespace brenquist
