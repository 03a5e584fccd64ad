/*
 * Builds the test inputs in memory: drawn pictures, encoded image files of several formats, and a
 * white board photo with red discs at chosen intersections. Pictures are drawn as 8-bit RGB first,
 * and the encoders then turn them into file bytes. The TIFF path goes through a temporary file,
 * while the raw PNG writer takes rows as they are to be stored, so it can make depths and colour
 * types that an RgbImage cannot hold. Failures that are detected here are thrown as runtime_error.
 */
#include "fixtures.h"

#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace brenquist::recognition::fixtures {

RgbImage solid(uint32_t w, uint32_t h, Rgb c) {
  RgbImage img(w, h);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    img.pixels[i * 3] = c.r;
    img.pixels[i * 3 + 1] = c.g;
    img.pixels[i * 3 + 2] = c.b;
  }
  return img;
}

// Red repeats after 32 columns (40·32 = 5·256), but blue has then moved on by 160, so pixels stay
// distinct in images up to 128 on a side.
RgbImage pattern(uint32_t w, uint32_t h) {
  RgbImage img(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = uint8_t(40 * x + 7);
      p[1] = uint8_t(30 * y + 11);
      p[2] = uint8_t(5 * (x + y) + 200);
    }
  return img;
}

RgbImage scene(uint32_t w, uint32_t h) {
  RgbImage img(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      if (x % 90 < 3 || y % 90 < 3) {
        p[0] = p[1] = p[2] = 30;
        continue;
      }
      // The divisions stay below 150, 150 and 100, so red is 60..209, green 51..200 and blue
      // 90..189, and no channel wraps.
      p[0] = uint8_t(60 + (x * 150) / w);
      p[1] = uint8_t(200 - (y * 150) / h);
      p[2] = uint8_t(90 + ((x + y) * 100) / (w + h));
    }
  // Centres lie in the middle of every second cell each way. The first disc spans 15..75, clear of
  // the lines at 0..2 and 90..92.
  for (uint32_t cy = 45; cy < h; cy += 180)
    for (uint32_t cx = 45; cx < w; cx += 180) disc(img, cx, cy, 30, {220, 30, 30});
  return img;
}

std::vector<uint8_t> png_rgb(const RgbImage& img) { return *encode_png_rgb(img); }

namespace {
// Colours are copied as they are, not multiplied by alpha, so a decoder that drops the alpha must
// return the source pixels exactly.
std::vector<uint8_t> with_alpha(const RgbImage& img, uint8_t alpha) {
  std::vector<uint8_t> rgba(size_t(img.width) * img.height * 4);
  for (size_t i = 0; i < size_t(img.width) * img.height; ++i) {
    std::copy_n(&img.pixels[i * 3], 3, &rgba[i * 4]);
    rgba[i * 4 + 3] = alpha;
  }
  return rgba;
}
}  // namespace

std::vector<uint8_t> png_rgba(const RgbImage& img, uint8_t alpha) {
  return *encode_png_rgba(with_alpha(img, alpha).data(), img.width, img.height);
}

std::vector<uint8_t> jpeg(const RgbImage& img, int quality) { return *encode_jpeg_rgb(img, quality); }

std::vector<uint8_t> webp_lossless(const RgbImage& img) {
  uint8_t* out = nullptr;
  size_t n = WebPEncodeLosslessRGB(img.pixels.data(), int(img.width), int(img.height), int(img.width) * 3, &out);
  // libwebp signals failure by a size of 0.
  if (n == 0) throw std::runtime_error("WebP encoding failed");
  std::vector<uint8_t> bytes(out, out + n);
  WebPFree(out);
  return bytes;
}

// Use a non-zero alpha when exact colours matter: libwebp's simple lossless encoder may change the
// colours of fully transparent pixels.
std::vector<uint8_t> webp_lossless_rgba(const RgbImage& img, uint8_t alpha) {
  uint8_t* out = nullptr;
  const auto rgba = with_alpha(img, alpha);
  size_t n = WebPEncodeLosslessRGBA(rgba.data(), int(img.width), int(img.height), int(img.width) * 4, &out);
  if (n == 0) throw std::runtime_error("WebP encoding failed");
  std::vector<uint8_t> bytes(out, out + n);
  WebPFree(out);
  return bytes;
}

std::vector<uint8_t> tiff_rgb(const RgbImage& img) { return tiff_rgba(img, -1); }

std::vector<uint8_t> tiff_rgba(const RgbImage& img, int alpha) {
  char name[] = "/tmp/recognition-fixture-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // Only the unique name is needed, since TIFFOpen opens the file itself.
  close(fd);
  TIFF* tif = TIFFOpen(name, "w");
  if (!tif) throw std::runtime_error("TIFFOpen failed");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, img.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, img.height);
  const int samples = alpha < 0 ? 3 : 4;
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  // A fourth sample must be declared. Unassociated means the colours are not premultiplied, which
  // matches with_alpha.
  if (alpha >= 0) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, img.height);
  const auto pixels = alpha < 0 ? img.pixels : with_alpha(img, uint8_t(alpha));
  for (uint32_t y = 0; y < img.height; ++y)
    TIFFWriteScanline(tif, const_cast<uint8_t*>(&pixels[size_t(y) * img.width * samples]), y, 0);
  // Closing writes out the directory, so the file must be closed before it is read back.
  TIFFClose(tif);
  auto bytes = read_file(name);
  unlink(name);
  return bytes;
}

void write_file(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  // Stream buffer iterators keep whitespace bytes, and an empty file gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The box is clipped to the image, so a disc partly outside is cut off and one wholly outside
// paints nothing. Pixels exactly at the radius are painted.
void disc(RgbImage& img, double cx, double cy, double radius, Rgb c) {
  int x0 = std::max(0, int(std::floor(cx - radius))), x1 = std::min(int(img.width) - 1, int(std::ceil(cx + radius)));
  int y0 = std::max(0, int(std::floor(cy - radius))), y1 = std::min(int(img.height) - 1, int(std::ceil(cy + radius)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
        uint8_t* p = img.at(uint32_t(x), uint32_t(y));
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      }
}

Pt intersection_in_image(const std::array<Pt, 4>& k, int row, int col) {
  // Bilinear between the four keypoints (exact for a parallelogram, where the board's homography is
  // affine): column 0 on the side of keypoints 0 and 2, row 0 on the edge from keypoint 0 to 1.
  const double a = col / 8.0, b = row / 9.0;
  // The weights sum to 1. Row 9, column 8 gives keypoint 3 itself, and row 9, column 4 the
  // midpoint of keypoints 2 and 3.
  return {(1 - a) * (1 - b) * k[0].x + a * (1 - b) * k[1].x + (1 - a) * b * k[2].x + a * b * k[3].x,
          (1 - a) * (1 - b) * k[0].y + a * (1 - b) * k[1].y + (1 - a) * b * k[2].y + a * b * k[3].y};
}

BoardPhoto board_photo(uint32_t w, uint32_t h, std::array<int, 4> x_bins, std::array<int, 4> y_bins,
                       const std::vector<std::pair<int, int>>& red) {
  BoardPhoto photo{solid(w, h, {255, 255, 255}), x_bins, y_bins, {}};
  // The corners are in the downscaled picture's coordinates, not those of the w × h image that is
  // painted.
  Size s = downscaled_size(w, h);
  auto aff = pose_affine(s.width, s.height);
  if (!aff) throw std::runtime_error(aff.error());
  // Two bins make one crop pixel: bin 256 is crop position 128, the image centre.
  for (int k = 0; k < 4; ++k) photo.corners[k] = aff->inverse(x_bins[k] / 2.0, y_bins[k] / 2.0);
  // Leads back to the full image: 3200 × 1800 shrinks to 1600 × 900, so the scale is 2.
  const double scale = double(w) / double(s.width);
  for (auto [r, c] : red) {
    Pt p = intersection_in_image(photo.corners, r, c);
    // A quarter of the column spacing, as a piece on a real board would be about.
    Pt a = intersection_in_image(photo.corners, r, 0), b = intersection_in_image(photo.corners, r, 8);
    // A row 320 pixels long has columns 40 apart, giving a radius of 10 before scaling.
    double radius = 0.25 * std::hypot(b.x - a.x, b.y - a.y) / 8.0;
    disc(photo.image, p.x * scale, p.y * scale, radius * scale, {230, 20, 20});
  }
  return photo;
}

}  // namespace brenquist::recognition::fixtures

#include <png.h>

namespace brenquist::recognition::fixtures {

namespace {
// libpng hands over the file in pieces; the io pointer is the output vector set in png_raw.
void png_collect(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Memory needs no flushing, but with a null callback libpng would fall back to its own flush,
// which expects a FILE.
void png_noflush(png_structp) {}
}  // namespace

// Needs h rows, each holding a full packed line: 9 pixels of 16-bit RGB take 54 bytes.
std::vector<uint8_t> png_raw(uint32_t w, uint32_t h, int color_type, int bit_depth, bool interlaced,
                             const std::vector<std::vector<uint8_t>>& rows,
                             const std::vector<std::array<uint8_t, 3>>& palette) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("PNG fixture failed");
  png_set_write_fn(png, &out, png_collect, png_noflush);
  png_set_IHDR(png, info, w, h, bit_depth, color_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  for (const auto& c : palette) pal.push_back({c[0], c[1], c[2]});
  // The palette must be set before png_write_info, which writes it ahead of the pixels.
  if (!pal.empty()) png_set_PLTE(png, info, pal.data(), int(pal.size()));
  png_write_info(png, info);
  std::vector<png_bytep> ptrs;
  for (const auto& r : rows) ptrs.push_back(const_cast<png_bytep>(r.data()));
  // Rows are passed in normal order even when interlaced, as png_write_image makes the Adam7
  // passes itself.
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace brenquist::recognition::fixtures
