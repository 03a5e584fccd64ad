// Turning the engine's output bytes into event lines: bytes are joined across reads until a line feed,
// decoded as UTF-8 (invalid sequences become U+FFFD), stripped of carriage returns and surrounding white
// space; blank lines are dropped, and a line that never ends is cut at `max_line` bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brenquist::pikafish {

// UTF-8 with every invalid sequence replaced by U+FFFD (one per maximal invalid subpart).
std::string decode_utf8_lossy(std::string_view bytes);

// A raw line (without its line feed) as it is sent as an event: decoded, trailing carriage returns
// dropped, white space (Unicode White_Space) trimmed at both ends. "" means: send nothing.
std::string clean_line(std::string_view raw);

class LineJoiner {
 public:
  static constexpr std::size_t kDefaultMaxLine = 64 * 1024;
  explicit LineJoiner(std::size_t max_line = kDefaultMaxLine) : max_line_(max_line) {}

  // Adds a chunk; appends the cleaned, non-empty lines it completes to `out`.
  void feed(std::string_view chunk, std::vector<std::string>& out);
  // End of the stream: the unfinished rest, if any, as a last line.
  void finish(std::vector<std::string>& out);

 private:
  void push(std::string_view raw, std::vector<std::string>& out);
  std::size_t max_line_;
  std::string pending_;
};

}  // namespace brenquist::pikafish
