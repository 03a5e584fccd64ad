// The enciphered content payload: "VKR1", a 12-byte nonce, the AES-256-GCM ciphertext, the 16-byte tag.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenquist::content {

inline constexpr std::string_view kMagic = "VKR1";
inline constexpr std::size_t kNonceLength = 12;
inline constexpr std::size_t kTagLength = 16;
inline constexpr std::size_t kMinPayload = 4 + kNonceLength + kTagLength;  // 32: empty ciphertext

using Key = std::array<std::uint8_t, 32>;
using Bytes = std::vector<std::uint8_t>;

// 64 hexadecimal digits (either case) → key; nothing for anything else.
std::optional<Key> key_from_hex(std::string_view hex);
// The content key of this build (the build setting BRENQUIST_CONTENT_KEY_HEX).
const Key& build_key();

// Enciphers with a fresh random nonce. `nonce` is for tests that need a fixed one.
Bytes encipher(std::string_view plaintext, const Key& key, const std::array<std::uint8_t, 12>* nonce = nullptr);

// Deciphers and checks the tag. Errors: "Encrypted payload too short", "Invalid encrypted payload magic",
// "authentication failed" (a wrong key or a damaged file).
struct Deciphered {
  bool ok = false;
  std::string plaintext;
  std::string error;
};
Deciphered decipher(const Bytes& payload, const Key& key);

// Files.
Bytes read_bytes(const std::filesystem::path& p);
// Writes a temporary file beside the target and renames it over the target; with `sync` the file and its
// folder are flushed to disk first and after.
void write_bytes_atomically(const std::filesystem::path& p, const Bytes& bytes, bool sync = true);

// A game record whose main line is committed packed (move pairs as arrays [red, squares, black, squares,
// other fields], squares as four digits, steps 1, 2, 3…) written out in full, as compact JSON ending in a
// line break; any other JSON text is returned unchanged. Throws std::runtime_error on a malformed pair.
std::string unpack_record_text(const std::string& text);

// Builds the server's content folder from the authored sources: every "*.json" under the served top
// folders (data, tts, pikafish, xiangqi-recognition) is checked to be JSON, unpacked (above) and enciphered
// to the same relative path with ".enc"; other files there (audio, models) are copied as they are; everything else
// (notes, hidden files) is left out. Returns the number of files written; throws std::runtime_error.
struct BuildReport {
  std::size_t enciphered = 0;
  std::size_t copied = 0;
};
BuildReport build_folder(const std::filesystem::path& source, const std::filesystem::path& out, const Key& key);

// Deciphers every "*.enc" under `folder` and parses it as JSON. Returns one line per failure.
struct VerifyReport {
  std::size_t checked = 0;
  std::vector<std::string> failures;
};
VerifyReport verify_folder(const std::filesystem::path& folder, const Key& key);

}  // namespace brenquist::content
