// Image decoding for the image plugin through GdkPixbuf (every format the system's loaders read).
#pragma once

#include <string>

#include "lib/plugins.h"

namespace brenquist::shell {

// Decodes `bytes` to 8-bit RGBA. An image whose header announces more than kMaxImagePixels is refused
// before its pixels are allocated. On failure gives false with the reason in `error`.
bool decode_image_pixbuf(const std::string& bytes, DecodedImage& out, std::string& error);

// The size an image's header announces, read without decoding its pixels (the bytes are fed to the
// loader a little at a time, up to its header). On failure gives false with the reason in `error`.
bool image_size_pixbuf(const std::string& bytes, std::uint32_t& width, std::uint32_t& height, std::string& error);

}  // namespace brenquist::shell
