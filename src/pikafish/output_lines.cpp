/*
 * Raw chunks go in and trimmed UTF-8 lines come out. feed() gathers bytes in pending_ until a line
 * feed or the cap, push() runs each gathered piece through clean_line(), and finish() hands over
 * the rest. Decoding waits for a gathered piece, so a character split between two chunks is whole
 * again before it is decoded. The trimming reads code points without checking them, which holds
 * because it works on what decode_utf8_lossy() returned.
 */
#include "pikafish/output_lines.h"

#include <cstdint>

namespace brenquist::pikafish {

namespace {

// Takes the code point as it is; the byte ranges in decode_utf8_lossy() keep surrogates and values
// above 0x10FFFF away. Example: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Decodes the code point at `i` of valid UTF-8 text; sets `len`.
std::uint32_t code_point_at(std::string_view s, std::size_t i, std::size_t& len) {
  // Through unsigned char, since plain char may be signed and bytes from 0x80 up would then widen
  // to wrong values.
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  if (c < 0x80) {
    len = 1;
    return c;
  }
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    return ((c & 0x1F) << 6) | (b(1) & 0x3F);
  }
  if ((c & 0xF0) == 0xE0) {
    len = 3;
    return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  }
  len = 4;
  return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t need;
    std::uint32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
      // E0 followed by 80..9F would spell a value below 0x800, which fits in two bytes; the F0
      // limit below does the same for values below 0x10000.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      // F4 followed by 90 or more would pass 0x10FFFF, the last code point.
      if (c == 0xF4) hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t k = 1;
    bool ok = true;
    for (; k <= need; ++k) {
      if (i + k >= n) {
        ok = false;
        break;
      }
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (d < l || d > h) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      // The lead byte and the continuation bytes that fitted form one invalid subpart.
      out += kReplacement;
      // The byte that did not fit is read again as a possible lead byte. For E2 82 41, k stops at
      // 2: one U+FFFD, then "A".
      i += k;
      continue;
    }
    append_utf8(out, cp);
    i += need + 1;
  }
  return out;
}

std::string clean_line(std::string_view raw) {
  while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::string text = decode_utf8_lossy(raw);
  std::size_t start = 0, end = text.size();
  while (start < end) {
    std::size_t len;
    if (!is_white_space(code_point_at(text, start, len))) break;
    start += len;
  }
  while (end > start) {
    // Steps back over continuation bytes to the lead byte, so a trailing U+3000 (E3 80 80) is
    // tested and dropped as a whole.
    std::size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
    std::size_t len;
    if (!is_white_space(code_point_at(text, back, len))) break;
    end = back;
  }
  return text.substr(start, end - start);
}

void LineJoiner::push(std::string_view raw, std::vector<std::string>& out) {
  std::string line = clean_line(raw);
  if (!line.empty()) out.push_back(std::move(line));
}

void LineJoiner::feed(std::string_view chunk, std::vector<std::string>& out) {
  while (!chunk.empty()) {
    const auto lf = chunk.find('\n');
    pending_.append(lf == std::string_view::npos ? chunk : chunk.substr(0, lf));
    // A line that never ends is cut, at a character boundary where there is one near. The cut waits until
    // the byte after the cap has arrived, so a character that straddles the cap is never split.
    while (pending_.size() > max_line_) {
      // With a cap of 4 and the bytes a b c C3 A9, the cut moves from 4 to 3: "abc" goes out and
      // both bytes of the last character stay.
      std::size_t cut = max_line_;
      for (int back = 0; back < 3 && cut > 1 && (static_cast<unsigned char>(pending_[cut]) & 0xC0) == 0x80; ++back)
        --cut;
      push(std::string_view(pending_).substr(0, cut), out);
      pending_.erase(0, cut);
    }
    // Without a line feed the bytes stay in pending_ for the next chunk or finish().
    if (lf == std::string_view::npos) return;
    push(pending_, out);
    pending_.clear();
    chunk.remove_prefix(lf + 1);
  }
}

void LineJoiner::finish(std::vector<std::string>& out) {
  if (!pending_.empty()) push(pending_, out);
  pending_.clear();
}

}  // namespace brenquist::pikafish
