/*
 * Packs files into a single blob of Brotli streams behind a JSON index, and answers request paths
 * from such a blob. Loading checks the index and records where each stream lies, without
 * decompressing anything or copying the data. A request is percent-decoded, matched against the
 * keys in a fixed order, and its stream is then inflated into a new string. The packer and the
 * loader must agree on the magic, the length field and the offsets, so a layout change has to
 * touch both.
 */
#include "lib/assets.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace brenquist {

namespace {
// There is no terminating NUL here, so each use passes the length 4 explicitly.
constexpr char kMagic[4] = {'B', 'Q', 'A', '1'};
}

// Entries hold pointers into the given bytes, which is why those bytes must outlive the table and
// any copy of it.
AssetTable AssetTable::from_blob(const std::uint8_t* data, std::size_t size) {
  // The size test comes first: it keeps memcmp within the buffer and keeps size - 8 below from
  // wrapping around.
  if (size < 8 || std::memcmp(data, kMagic, 4) != 0) throw std::runtime_error("asset blob: bad magic");
  // Little-endian whatever the host's byte order: the bytes 2c 01 00 00 give 300. The top byte is
  // widened to unsigned first, because shifting it as an int could reach the sign bit.
  std::uint32_t index_len = data[4] | (data[5] << 8) | (data[6] << 16) | (std::uint32_t(data[7]) << 24);
  if (index_len > size - 8) throw std::runtime_error("asset blob: index runs past the end");
  // With exceptions turned off, broken JSON yields a discarded value, which then fails the array
  // test below.
  auto index = nlohmann::json::parse(data + 8, data + 8 + index_len, nullptr, false);
  if (!index.is_array()) throw std::runtime_error("asset blob: index is not a JSON array");
  const std::uint8_t* area = data + 8 + index_len;
  const std::size_t area_size = size - 8 - index_len;
  AssetTable table;
  for (const auto& item : index) {
    if (!item.is_object() || !item.contains("path") || !item["path"].is_string())
      throw std::runtime_error("asset blob: entry without a path");
    // A missing number counts as 0, so an entry that gives only its path is an empty slice at the
    // start of the data area.
    auto offset = item.value("offset", std::uint64_t{0});
    auto length = item.value("size", std::uint64_t{0});
    auto raw = item.value("raw", std::uint64_t{0});
    // The offset is tested first so that the subtraction cannot wrap. With an area of 100 bytes,
    // offset 90 and length 20 fail, since only 10 bytes remain.
    if (offset > area_size || length > area_size - offset)
      throw std::runtime_error("asset blob: entry runs past the end");
    std::string key = item["path"].get<std::string>();
    if (key.empty() || key[0] != '/') throw std::runtime_error("asset blob: key without a leading slash");
    // When a path occurs twice, the later entry replaces the earlier one.
    table.entries_[key] = Entry{area + offset, static_cast<std::size_t>(length), static_cast<std::size_t>(raw)};
  }
  return table;
}

// The string sits behind a shared_ptr so that its bytes keep their address when the table is moved
// or copied; a short string held directly could take its characters along and leave the entries
// dangling.
AssetTable AssetTable::from_owned_blob(std::string blob) {
  auto owned = std::make_shared<const std::string>(std::move(blob));
  AssetTable table = from_blob(reinterpret_cast<const std::uint8_t*>(owned->data()), owned->size());
  table.owned_ = std::move(owned);
  return table;
}

// The pointer refers to a map node, so it is valid only as long as this table. The map's
// transparent comparator allows the lookup without building a std::string.
const AssetTable::Entry* AssetTable::find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetTable::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : entries_) out.push_back(k);
  return out;
}

// "/board" tries "/board", "/board.html", "/board/index.html" and last "/index.html". A path with
// a malformed escape skips the candidates and goes straight to that last step.
std::string AssetTable::resolve(std::string_view request_path) const {
  auto decoded = percent_decode(request_path);
  std::string path = decoded ? *decoded : std::string();
  if (decoded) {
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
    for (const std::string& candidate : {path, path + ".html", path + "/index.html"})
      if (find(candidate)) return candidate;
  }
  return find("/index.html") ? "/index.html" : "";
}

std::optional<AssetTable::Served> AssetTable::serve(std::string_view request_path) const {
  std::string key = resolve(request_path);
  if (key.empty()) return std::nullopt;
  // Not null, because resolve returns a non-empty key only after find has found it.
  const Entry* e = find(key);
  return Served{key, content_type_for(key), brotli_decompress(e->data, e->size, e->raw_size)};
}

std::string cache_control_for(std::string_view key) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // age is 365 days in seconds.
  return key.rfind("/assets/", 0) == 0 ? "max-age=31536000, immutable" : "no-cache";
}

std::string content_type_for(std::string_view path) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"webp", "image/webp"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"wav", "audio/wav"},
      {"mp3", "audio/mpeg"},
      {"ogg", "audio/ogg"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain; charset=utf-8"},
      {"onnx", "application/octet-stream"},
  };
  // The directories are cut off first so that a dot in one of them is not taken for an extension:
  // "/v1.2/readme" has none and gets the generic type.
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // Only the text after the last dot counts, in lower case: "/a/Photo.PNG" looks up "png".
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::string brotli_decompress(const std::uint8_t* data, std::size_t size, std::size_t raw_size) {
  std::string out(raw_size, '\0');
  // In and out: the buffer's capacity before the call, the bytes written after it. A stream longer
  // than raw_size fails in the decoder, and a shorter one fails the comparison below.
  std::size_t out_size = raw_size;
  if (raw_size == 0) {
    // An empty file still has a (tiny) compressed form; decode into a scratch byte to validate it.
    std::uint8_t scratch[1];
    std::size_t n = 0;
    auto r = BrotliDecoderDecompress(size, data, &n, scratch);
    if (r != BROTLI_DECODER_RESULT_SUCCESS || n != 0) throw std::runtime_error("asset does not decompress");
    return {};
  }
  auto r = BrotliDecoderDecompress(size, data, &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS || out_size != raw_size)
    throw std::runtime_error("asset does not decompress");
  return out;
}

// Decodes in one pass, so "%2541" becomes "%41" and is not decoded again. A plus sign stays as it
// is.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%4" is refused, while "%41" just fits.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

std::string pack_assets(const std::map<std::string, std::string>& files, int quality) {
  nlohmann::json index = nlohmann::json::array();
  std::string area;
  for (const auto& [path, body] : files) {
    std::size_t bound = BrotliEncoderMaxCompressedSize(body.size());
    // Brotli reports a bound of 0 when the bound does not fit in size_t.
    if (bound == 0) bound = body.size() + 1024;
    std::string packed(bound, '\0');
    std::size_t packed_size = bound;
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                               reinterpret_cast<const std::uint8_t*>(body.data()), &packed_size,
                               reinterpret_cast<std::uint8_t*>(packed.data())))
      throw std::runtime_error("brotli compression failed");
    packed.resize(packed_size);
    // The offset is taken before the stream is appended: streams of 40 and 25 bytes get the
    // offsets 0 and 40.
    index.push_back({{"path", path}, {"offset", area.size()}, {"size", packed.size()}, {"raw", body.size()}});
    area += packed;
  }
  std::string text = index.dump();
  std::string blob(kMagic, 4);
  std::uint32_t n = static_cast<std::uint32_t>(text.size());
  // Lowest byte first, as from_blob reads it.
  for (int i = 0; i < 4; ++i) blob.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  return blob + text + area;
}

}  // namespace brenquist
