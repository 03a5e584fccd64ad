// The image plugin's decoder: real images decode to RGBA, and a header announcing more pixels than the
// cap is refused before any pixel is allocated.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string>

#include "shell/pixbuf_image.h"

namespace brenquist::shell {
namespace {

std::uint32_t crc32(const unsigned char* data, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A PNG of w × h pixels with the given RGB colour, made by GdkPixbuf.
std::string png(int w, int h, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  gdk_pixbuf_fill(pixbuf, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  std::string out(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return out;
}

// Rewrites the width and height of a PNG's header (and the header's CRC).
std::string announce_size(std::string png, std::uint32_t w, std::uint32_t h) {
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(16, w);
  put32(20, h);
  put32(29, crc32(reinterpret_cast<const unsigned char*>(png.data() + 12), 17));
  return png;
}

TEST(PixbufImage, DecodesToRgba) {
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(decode_image_pixbuf(png(3, 2, 0x102030FF), img, error)) << error;
  EXPECT_EQ(img.width, 3u);
  EXPECT_EQ(img.height, 2u);
  ASSERT_EQ(img.rgba.size(), 3u * 2 * 4);
  EXPECT_EQ(img.rgba.substr(0, 4), std::string("\x10\x20\x30\xFF", 4));
}

TEST(PixbufImage, HeadersAnnouncingMoreThanTheCapAreRefused) {
  const struct {
    std::uint32_t w, h;
    bool refused;
  } cases[] = {
      {20000, 20000, true},   // 400 megapixels
      {120001, 1000, true},   // just over the cap
      {65535, 65535, true},
  };
  for (const auto& c : cases) {
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(decode_image_pixbuf(announce_size(png(2, 2, 0xFFFFFFFF), c.w, c.h), img, error));
    EXPECT_EQ(error, "image too large: " + std::to_string(c.w) + "x" + std::to_string(c.h) + " exceeds 120000000 pixels");
    EXPECT_TRUE(img.rgba.empty());
  }
}

TEST(PixbufImage, DamagedBytesAreAnError) {
  DecodedImage img;
  std::string error;
  EXPECT_FALSE(decode_image_pixbuf("not an image at all", img, error));
  EXPECT_FALSE(error.empty());
  std::string cut = png(4, 4, 0x00FF00FF);
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(decode_image_pixbuf(cut, img, error));
}

}  // namespace
}  // namespace brenquist::shell
