#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <jpeglib.h>
#include <turbojpeg.h>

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
  friend void PrintTo(const LosslessCase& c, std::ostream* os) { *os << c.name; }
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

// An alpha channel is dropped: the colours stay as stored, never blended or multiplied by the alpha.
TEST(ImageDecode, AlphaIsDroppedNotBlended) {
  RgbImage src = pattern(4, 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"png, transparent", png_rgba(src, 0)},
      {"png, alpha 77", png_rgba(src, 77)},
      {"webp, alpha 77", webp_lossless_rgba(src, 77)},
      {"tiff, alpha 77", tiff_rgba(src, 77)},
      {"tiff, transparent", tiff_rgba(src, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = decode_image(c.bytes);
    ASSERT_TRUE(got.ok()) << got.error();
    expect_same_pixels(*got, src);
  }
}

// Grey, palette, 16-bit and interlaced PNGs all come out as 8-bit RGB with the right pixels.
TEST(ImageDecode, PngColourTypesAndDepths) {
  const RgbImage want = pattern(9, 7);  // 9 × 7 exercises every Adam7 pass
  std::vector<std::vector<uint8_t>> rgb16, grey, grey_alpha, palette_rows;
  std::vector<std::array<uint8_t, 3>> palette;
  RgbImage want_grey(9, 7), want_palette(9, 7);
  for (uint32_t y = 0; y < 7; ++y) {
    std::vector<uint8_t> r16, g, ga, pr;
    for (uint32_t x = 0; x < 9; ++x) {
      const uint8_t* p = want.at(x, y);
      for (int ch = 0; ch < 3; ++ch) r16.insert(r16.end(), {p[ch], uint8_t(0x55)});  // high byte first
      uint8_t v = uint8_t(25 * x + 3 * y);
      g.push_back(v);
      ga.insert(ga.end(), {v, uint8_t(x * 20)});
      std::fill_n(want_grey.at(x, y), 3, v);
      uint8_t index = uint8_t((x + y) % 5);
      pr.push_back(index);
      uint8_t* q = want_palette.at(x, y);
      q[0] = uint8_t(50 * index), q[1] = uint8_t(255 - 40 * index), q[2] = uint8_t(7 * index);
    }
    rgb16.push_back(r16), grey.push_back(g), grey_alpha.push_back(ga), palette_rows.push_back(pr);
  }
  for (uint8_t i = 0; i < 5; ++i) palette.push_back({uint8_t(50 * i), uint8_t(255 - 40 * i), uint8_t(7 * i)});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const RgbImage* want;
  } cases[] = {
      {"rgb 16-bit", png_raw(9, 7, PNG_COLOR_TYPE_RGB, 16, false, rgb16), &want},
      {"rgb 16-bit interlaced", png_raw(9, 7, PNG_COLOR_TYPE_RGB, 16, true, rgb16), &want},
      {"grey", png_raw(9, 7, PNG_COLOR_TYPE_GRAY, 8, false, grey), &want_grey},
      {"grey + alpha interlaced", png_raw(9, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, grey_alpha), &want_grey},
      {"palette", png_raw(9, 7, PNG_COLOR_TYPE_PALETTE, 8, false, palette_rows, palette), &want_palette},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = decode_image(c.bytes);
    ASSERT_TRUE(got.ok()) << got.error();
    expect_same_pixels(*got, *c.want);
  }
}

// Damaged files of every format are answered with an error text or a picture, never a crash.
TEST(ImageDecode, DamagedFilesNeverCrash) {
  const RgbImage src = pattern(12, 10);
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff; };
  for (auto encoded : {png_rgb(src), jpeg(src), webp_lossless(src), tiff_rgb(src)}) {
    for (int round = 0; round < 150; ++round) {
      std::vector<uint8_t> bytes = encoded;
      int flips = 1 + int(next() % 6);
      for (int i = 0; i < flips; ++i) bytes[next() % bytes.size()] = uint8_t(next());
      if (round % 3 == 0) bytes.resize(next() % bytes.size());
      auto got = decode_image(bytes);
      if (got.ok())
        EXPECT_EQ(got->pixels.size(), size_t(got->width) * got->height * 3);
      else
        EXPECT_FALSE(got.error().empty());
    }
  }
}

// A large JPEG comes out at the smallest of the scales 1/2, 1/4 and 1/8 that keeps the longer side at
// 1601 or more and the shorter at 2 or more; other JPEGs, and other formats, in full.
TEST(ImageDecode, ReducedScaleOfLargeJpegs) {
  struct Case {
    uint32_t w, h, ew, eh;
  } cases[] = {
      {1600, 900, 1600, 900},   // no reduction keeps 1601
      {3200, 600, 3200, 600},   // 1/2 would give 1600
      {3201, 600, 1601, 300},   // 1/2
      {600, 3201, 300, 1601},   //
      {3400, 2600, 1700, 1300}, //
      {6000, 800, 3000, 400},   //
      {6500, 800, 1625, 200},   // 1/4
      {6500, 3, 3250, 2},       // 1/2: 1/4 would leave one row
      {3300, 2, 3300, 2},       // 1/2 would leave one row
      {6600, 1, 6600, 1},       // every reduction leaves one row
  };
  for (const auto& c : cases) {
    auto got = decode_image_reduced(jpeg(scene(c.w, c.h), 90), 1601);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got->image.width, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(got->image.height, c.eh) << c.w << "x" << c.h;
    EXPECT_EQ(got->image.pixels.size(), size_t(c.ew) * c.eh * 3);
    EXPECT_EQ(got->full_width, c.w);
    EXPECT_EQ(got->full_height, c.h);
  }
  // Without a minimum a JPEG is decoded whole, and so is every other format.
  const RgbImage wide = scene(2000, 40);
  auto whole = decode_image_reduced(jpeg(wide, 90), 0);
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole->image.width, 2000u);
  auto png = decode_image_reduced(png_rgb(wide), 1601);
  ASSERT_TRUE(png.ok()) << png.error();
  expect_same_pixels(png->image, wide);
  EXPECT_EQ(png->full_width, 2000u);
  EXPECT_EQ(png->full_height, 40u);
}

// A damaged large JPEG reads at a reduced scale as it reads in full: a truncated scan still gives a
// picture, a cut header the same error text.
TEST(ImageDecode, DamagedLargeJpegReducedAsInFull) {
  const std::vector<uint8_t> bytes = jpeg(scene(3400, 2600), 90);
  for (auto [keep, readable] : {std::pair{bytes.size() / 2, true}, std::pair{size_t(100), false}}) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
    auto full = decode_image(cut);
    auto reduced = decode_image_reduced(cut, 1601);
    ASSERT_EQ(full.ok(), readable) << keep;
    ASSERT_EQ(reduced.ok(), readable) << keep << ": " << (readable ? reduced.error() : full.error());
    if (readable) {
      EXPECT_EQ(reduced->image.width, 1700u) << keep;
      EXPECT_EQ(reduced->full_width, 3400u) << keep;
    } else {
      EXPECT_EQ(reduced.error(), full.error()) << keep;
    }
  }
}

TEST(ImageDecode, JpegOfFlatColoursIsClose) {
  RgbImage src = solid(16, 16, {200, 40, 90});
  auto got = decode_image(jpeg(src, 100));
  ASSERT_TRUE(got.ok()) << got.error();
  expect_same_pixels(*got, src, 3);
}

// Print work: JPEGs of inks, stored inverted (255 = no ink) as print programs write them, with the
// Adobe marker. The decoder reads CMYK as stored and YCCK converted back to CMYK.
std::vector<uint8_t> cmyk_jpeg(const std::vector<uint8_t>& inks, uint32_t w, uint32_t h, bool ycck) {
  if (ycck) {  // the compressor makes YCCK of CMYK pixels
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, inks.data(), int(w), int(w) * 4, int(h), TJPF_CMYK, &buf, &size, TJSAMP_444, 100, 0), 0);
    std::vector<uint8_t> out(buf, buf + size);
    tjFree(buf);
    tjDestroy(tj);
    return out;
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buf, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_CMYK);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < h) {
    JSAMPROW row = const_cast<JSAMPROW>(inks.data() + size_t(cinfo.next_scanline) * w * 4);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buf, buf + size);
  std::free(buf);
  return out;
}

TEST(ImageDecode, CmykAndYcckJpegsComeOutAsRgb) {
  // Flat 8×8 blocks of stored inks (C, M, Y, K) and the colour each shows.
  struct Block {
    std::array<uint8_t, 4> ink;
    Rgb rgb;
  };
  const std::vector<Block> blocks = {
      {{255, 255, 255, 255}, {255, 255, 255}},  // no ink: white
      {{255, 0, 0, 255}, {255, 0, 0}},          // magenta and yellow: red
      {{0, 0, 255, 255}, {0, 0, 255}},          // cyan and magenta: blue
      {{255, 255, 255, 0}, {0, 0, 0}},          // black ink
      {{255, 200, 100, 128}, {128, 100, 50}},   // half black over a brown
  };
  const uint32_t w = uint32_t(blocks.size()) * 8, h = 8;
  std::vector<uint8_t> inks(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      std::memcpy(&inks[(size_t(y) * w + x) * 4], blocks[x / 8].ink.data(), 4);
  for (bool ycck : {false, true}) {
    SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
    auto got = decode_image(cmyk_jpeg(inks, w, h, ycck));
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got->width, w);
    for (size_t b = 0; b < blocks.size(); ++b) {
      const uint8_t* px = got->at(uint32_t(b * 8 + 4), 4);
      EXPECT_NEAR(px[0], blocks[b].rgb.r, 3) << "block " << b;
      EXPECT_NEAR(px[1], blocks[b].rgb.g, 3) << "block " << b;
      EXPECT_NEAR(px[2], blocks[b].rgb.b, 3) << "block " << b;
    }
  }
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
  // TIFF: width, height and rows per strip of the first directory set to 20000 (as 32-bit values).
  auto tiff = tiff_rgb(solid(2, 2, {1, 2, 3}));
  ASSERT_EQ(tiff[0], 'I');
  auto get16 = [&](size_t at) { return uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8; };
  const size_t ifd = get16(4) | get16(6) << 16;
  for (uint32_t i = 0; i < get16(ifd); ++i) {
    uint8_t* entry = &tiff[ifd + 2 + 12 * i];
    const uint32_t tag = uint32_t(entry[0]) | uint32_t(entry[1]) << 8;
    if (tag != 256 && tag != 257 && tag != 278) continue;  // ImageWidth, ImageLength, RowsPerStrip
    const uint8_t as_long[10] = {4, 0, 1, 0, 0, 0, 0x20, 0x4e, 0, 0};  // LONG, count 1, 20000
    std::memcpy(entry + 2, as_long, sizeof as_long);
  }
  for (const auto& bytes : {png, jpg, webp, tiff}) {
    auto got = decode_image(bytes);
    ASSERT_FALSE(got.ok());
    EXPECT_NE(got.error().find("image too large"), std::string::npos) << got.error();
  }
}

}  // namespace
}  // namespace brenquist::recognition
