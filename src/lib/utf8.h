// Decoding UTF-8 one code point at a time, refusing what is not well-formed UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brenquist::utf8 {

struct CodePoint {
  std::uint32_t value;
  std::size_t length;  // bytes it takes
};

// The code point whose encoding starts at `s[i]` (i < s.size()); nullopt when the bytes there are not
// a well-formed encoding: a stray or invalid lead byte, a sequence cut short or with a bad continuation
// byte, an overlong form, a surrogate, or a value above U+10FFFF.
std::optional<CodePoint> decode_at(std::string_view s, std::size_t i);

}  // namespace brenquist::utf8
