// 8-bit RGB images and the decoders (PNG, JPEG, WebP, TIFF) that feed board recognition.
// A bad file is always an error text: no decoder ends the process, and no decoder allocates pixels for
// an image whose header announces more than kMaxPixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "recognition/outcome.h"

namespace brenquist::recognition {

// Row-major, 3 bytes per pixel (R, G, B), no row padding.
struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;

  RgbImage() = default;
  RgbImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h * 3, 0) {}
  uint8_t* at(uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 3]; }
  const uint8_t* at(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

// The largest image the decoders accept (pixels, width × height), read from the file's header.
inline constexpr uint64_t kMaxPixels = 120'000'000;
// The largest picture file the host reads (a picked file, the clipboard's picture).
inline constexpr uint64_t kMaxImageFileBytes = 64ull << 20;

enum class ImageFormat { Unknown, Png, Jpeg, Webp, Tiff };
ImageFormat sniff_format(std::span<const uint8_t> bytes);

// Decodes PNG, JPEG, WebP or TIFF (found from the content) to 8-bit RGB; alpha is dropped.
// The error is the decoder's message (callers put "image_unreadable: " before it).
Outcome<RgbImage> decode_image(std::span<const uint8_t> bytes);

// A picture decoded at a reduced scale, with the size of the whole picture in the file.
struct ReducedImage {
  RgbImage image;
  uint32_t full_width = 0, full_height = 0;
};
// Decodes like decode_image, except that a JPEG large enough is decoded at the smallest of the scales
// 1/2, 1/4 and 1/8 (done by the decoder's reduced inverse DCT, so filtered, and cheaper than a full
// decode) that keeps its longer side at `min_longer_side` pixels or more and its shorter side at 2 or
// more. Other formats, and JPEGs no reduced scale fits, come out whole.
Outcome<ReducedImage> decode_image_reduced(std::span<const uint8_t> bytes, uint32_t min_longer_side);

// Encodes 8-bit RGBA (width × 4 × height bytes) as PNG.
Outcome<std::vector<uint8_t>> encode_png_rgba(const uint8_t* rgba, uint32_t width, uint32_t height);
// Encodes 8-bit RGB as PNG.
Outcome<std::vector<uint8_t>> encode_png_rgb(const RgbImage& image);
// Encodes 8-bit RGB as JPEG at the given quality (1-100).
Outcome<std::vector<uint8_t>> encode_jpeg_rgb(const RgbImage& image, int quality);

// Reads a whole file. The error is the system's description of the failure.
Outcome<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path);

}  // namespace brenquist::recognition
