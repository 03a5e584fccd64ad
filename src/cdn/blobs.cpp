/*
 * Keeps byte bodies in memory under numeric ids and gives them out as Base64 text, dropping each
 * one as its end is read. Inserting and reading go through one wrapper that takes the mutex and
 * turns an exception into a lasting failure of both. The running byte total changes together with
 * the map under that mutex, and the limits are checked against it.
 */
#include "cdn/blobs.h"

#include <openssl/evp.h>

namespace brenquist::cdn {

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  if (size == 0) return out;
  // EVP_EncodeBlock takes an int length; chunks are far below that, but stay safe for any caller.
  std::size_t written = 0;
  // The step is a multiple of 3, so only the final piece can carry "=" padding and the pieces join
  // into one valid text.
  constexpr std::size_t kStep = 3 * (1u << 20);
  for (std::size_t pos = 0; pos < size; pos += kStep) {
    std::size_t n = std::min(kStep, size - pos);
    written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                        data + pos, static_cast<int>(n)));
  }
  out.resize(written);
  return out;
}

// Runs f under the mutex. A failure that f returns is passed on and leaves the store usable; only
// an exception poisons it.
template <class F>
auto CdnBlobs::locked(F&& f) const -> decltype(f()) {
  using R = decltype(f());
  std::unique_lock lock(mutex_, std::defer_lock);
  try {
    lock.lock();
  } catch (const std::system_error&) {
    return R::fail(kPoisonedLock);
  }
  if (poisoned_) return R::fail(kPoisonedLock);
  try {
    return f();
  } catch (...) {
    // Whatever failed half-way may have left the map in a state no later reader should trust.
    poisoned_ = true;
    return R::fail(kPoisonedLock);
  }
}

Expected<std::uint64_t> CdnBlobs::insert(std::vector<std::uint8_t> bytes) {
  const std::uint64_t id = next_id_.fetch_add(1, std::memory_order_relaxed);
  return locked([&]() -> Expected<std::uint64_t> {
    // Subtracting from kMaxBytes cannot wrap, because bytes_ never exceeds it; adding the two
    // sizes would need its own overflow check.
    if (blobs_.size() >= kMaxEntries || bytes.size() > kMaxBytes - bytes_)
      return Expected<std::uint64_t>::fail("blob store full: " + std::to_string(blobs_.size()) + " unread bodies of " +
                                           std::to_string(bytes_) + " bytes are held; read them out first");
    bytes_ += bytes.size();
    blobs_.insert_or_assign(id, std::move(bytes));
    return id;
  });
}

Expected<std::string> CdnBlobs::read_chunk(std::uint64_t id, std::uint64_t offset) {
  return locked([&]() -> Expected<std::string> {
    auto it = blobs_.find(id);
    if (it == blobs_.end()) return std::string();
    const std::uint64_t length = it->second.size();
    if (offset >= length) {
      bytes_ -= length;
      blobs_.erase(it);
      return std::string();
    }
    const std::uint64_t remaining = length - offset;
    // Exactly kChunkBytes remaining counts as the last chunk, so no extra empty read is needed to
    // free the entry.
    const bool last = remaining <= kChunkBytes;
    const std::uint64_t n = last ? remaining : kChunkBytes;
    std::string text = base64_encode(it->second.data() + offset, static_cast<std::size_t>(n));
    if (last) {
      bytes_ -= length;
      blobs_.erase(it);
    }
    return text;
  });
}

bool CdnBlobs::contains(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  return blobs_.count(id) != 0;
}

std::size_t CdnBlobs::size() const {
  std::lock_guard lock(mutex_);
  return blobs_.size();
}

}  // namespace brenquist::cdn
