#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "fixtures.h"
#include "recognition/image.h"

namespace brenquist::recognition {
namespace {

using namespace fixtures;

void expect_same_pixels(const RgbImage& got, const RgbImage& want, int tolerance = 0) {
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  for (size_t i = 0; i < want.pixels.size(); ++i)
    ASSERT_LE(std::abs(int(got.pixels[i]) - int(want.pixels[i])), tolerance) << "byte " << i;
}

struct LosslessCase {
  const char* name;
  std::vector<uint8_t> (*encode)(const RgbImage&);
  ImageFormat format;
};

class LosslessDecode : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessDecode, GivesTheExactPixels) {
  RgbImage src = pattern(5, 3);
  auto bytes = GetParam().encode(src);
  EXPECT_EQ(sniff_format(bytes), GetParam().format);
  auto got = decode_image(bytes);
  ASSERT_TRUE(got.ok()) << got.error();
  expect_same_pixels(*got, src);
}

INSTANTIATE_TEST_SUITE_P(Formats, LosslessDecode,
                         ::testing::Values(LosslessCase{"png", png_rgb, ImageFormat::Png},
                                           LosslessCase{"webp", webp_lossless, ImageFormat::Webp},
                                           LosslessCase{"tiff", tiff_rgb, ImageFormat::Tiff}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageDecode, PngAlphaIsDroppedNotBlended) {
  RgbImage src = pattern(4, 4);
  auto got = decode_image(png_rgba(src, 0));  // fully transparent: the colours stay as stored
  ASSERT_TRUE(got.ok()) << got.error();
  expect_same_pixels(*got, src);
}

TEST(ImageDecode, JpegOfFlatColoursIsClose) {
  RgbImage src = solid(16, 16, {200, 40, 90});
  auto got = decode_image(jpeg(src, 100));
  ASSERT_TRUE(got.ok()) << got.error();
  expect_same_pixels(*got, src, 3);
}

TEST(ImageDecode, BadBytesAreErrorTexts) {
  auto png = png_rgb(pattern(8, 8));
  std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
  auto jpg = jpeg(pattern(8, 8));
  std::vector<uint8_t> jpg_head(jpg.begin(), jpg.begin() + 20);
  std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '};
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xff, 0xff};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* contains;
  } cases[] = {
      {"empty", {}, "empty image data"},
      {"unknown", {'G', 'I', 'F', '8', '9', 'a'}, "unsupported image format"},
      {"truncated png", truncated, "PNG: "},
      {"jpeg header only", jpg_head, "JPEG: "},
      {"webp without data", riff, "WebP: "},
      {"tiff without directory", tiff, "TIFF: "},
  };
  for (const auto& c : cases) {
    auto got = decode_image(c.bytes);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_NE(got.error().find(c.contains), std::string::npos) << c.name << ": " << got.error();
  }
}

// The size in the header is checked before any pixel buffer is made.
TEST(ImageDecode, HeadersAnnouncingHugeImagesAreRefused) {
  // PNG: rewrite the IHDR size and its CRC.
  auto png = png_rgb(solid(2, 2, {1, 2, 3}));
  auto put32 = [](uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
  };
  put32(&png[16], 20000);
  put32(&png[20], 20000);
  put32(&png[29], uint32_t(crc32(0, &png[12], 17)));
  // JPEG: rewrite the frame header's size.
  auto jpg = jpeg(solid(8, 8, {1, 2, 3}));
  for (size_t i = 2; i + 8 < jpg.size(); ++i)
    if (jpg[i] == 0xff && jpg[i + 1] == 0xc0) {
      jpg[i + 5] = 0xff, jpg[i + 6] = 0x00, jpg[i + 7] = 0xff, jpg[i + 8] = 0x00;  // 65280 × 65280
      break;
    }
  // WebP lossless: width and height fields of the VP8L header at their maximum (16384 × 16384).
  auto webp = webp_lossless(solid(2, 2, {1, 2, 3}));
  ASSERT_EQ(std::memcmp(&webp[12], "VP8L", 4), 0);
  webp[21] = 0xff, webp[22] = 0xff, webp[23] = 0xff, webp[24] = uint8_t(webp[24] | 0x0f);
  for (const auto& bytes : {png, jpg, webp}) {
    auto got = decode_image(bytes);
    ASSERT_FALSE(got.ok());
    EXPECT_NE(got.error().find("image too large"), std::string::npos) << got.error();
  }
}

}  // namespace
}  // namespace brenquist::recognition
