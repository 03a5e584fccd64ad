// The blob store: bodies of downloads and staged images held in memory until the interface has read them
// out in Base64 chunks.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cdn/https_client.h"

namespace brenquist::cdn {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

class CdnBlobs {
 public:
  // Bytes per chunk: 49,152 bytes encode to exactly 65,536 Base64 characters.
  static constexpr std::uint64_t kChunkBytes = 49152;

  // At most this many entries and bytes are held: an entry whose reader stopped early stays until the
  // process ends, so the store is bounded rather than left to grow.
  static constexpr std::size_t kMaxEntries = 256;
  static constexpr std::uint64_t kMaxBytes = 512ull << 20;

  // Stores the bytes under a new id (ids start at 1 and are never reused). On failure the id stays used
  // and the bytes are dropped; the error is kPoisonedLock, or the full-store text when the store holds
  // kMaxEntries entries or the bytes would take it past kMaxBytes.
  Expected<std::uint64_t> insert(std::vector<std::uint8_t> bytes);

  // The Base64 text of the bytes from `offset` to at most `offset` + kChunkBytes; "" for an unknown id or
  // an offset at or past the end. The entry is dropped with its last chunk or with a read at or past its
  // end. The whole read runs under the store's lock.
  Expected<std::string> read_chunk(std::uint64_t id, std::uint64_t offset);

  // For tests and diagnostics.
  bool contains(std::uint64_t id) const;
  std::size_t size() const;

 private:
  template <class F>
  auto locked(F&& f) const -> decltype(f());

  mutable std::mutex mutex_;
  mutable bool poisoned_ = false;  // set when an operation failed half-way under the lock
  std::map<std::uint64_t, std::vector<std::uint8_t>> blobs_;
  std::uint64_t bytes_ = 0;  // the sum of the entries' sizes
  std::atomic<std::uint64_t> next_id_{1};
};

// Standard Base64 (A-Z a-z 0-9 + /, with "=" padding).
std::string base64_encode(const std::uint8_t* data, std::size_t size);

}  // namespace brenquist::cdn
