/*
 * Decodes by letting the lead byte give the length and the top bits, adding six bits for each
 * continuation byte, then checking the range of the result.
 */
#include "utf8.h"

namespace brenquist::utf8 {

std::optional<CodePoint> decode_at(std::string_view s, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  unsigned char c = p[i];
  std::size_t len;
  std::uint32_t cp;
  if (c < 0x80) {
    len = 1;
    cp = c;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return std::nullopt;
  }
  // Must come before the loop, which reads up to p[i + len - 1].
  if (i + len > n) return std::nullopt;
  for (std::size_t k = 1; k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return std::nullopt;
    // E6 A3 8B goes from 0x6 to 0x1A3 to 0x68CB.
    cp = (cp << 6) | (p[i + k] & 0x3F);
  }
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  return CodePoint{cp, len};
}

}  // namespace brenquist::utf8
