#include "recognition/clipboard.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "recognition/image.h"
#include "recognition/staging.h"

namespace brenquist::recognition {

Outcome<std::string> save_clipboard_image(const std::filesystem::path& dir) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("clipboard unavailable: no display");
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return fail("clipboard unavailable");
  GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(clipboard);
  if (!pixbuf) return fail("clipboard_empty");
  struct Unref {
    GdkPixbuf* p;
    ~Unref() { g_object_unref(p); }
  } unref{pixbuf};

  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return fail("clipboard_empty");
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  if (w <= 0 || h <= 0 || (channels != 3 && channels != 4) || stride <= 0) return fail("clipboard_empty");
  if (uint64_t(w) * uint64_t(h) > kMaxPixels) return fail("clipboard image too large");
  const uint64_t available = gdk_pixbuf_get_byte_length(pixbuf);
  const uint64_t needed = uint64_t(stride) * uint64_t(h - 1) + uint64_t(w) * uint64_t(channels);
  if (available < needed) return fail("clipboard_empty");
  const guint8* src = gdk_pixbuf_read_pixels(pixbuf);
  if (!src) return fail("clipboard_empty");

  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    const guint8* row = src + size_t(y) * size_t(stride);
    uint8_t* out = rgba.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x) {
      out[x * 4 + 0] = row[x * channels + 0];
      out[x * 4 + 1] = row[x * channels + 1];
      out[x * 4 + 2] = row[x * channels + 2];
      out[x * 4 + 3] = channels == 4 ? row[x * channels + 3] : 255;
    }
  }
  auto png = encode_png_rgba(rgba.data(), uint32_t(w), uint32_t(h));
  if (!png) return png.failure();
  if (auto s = write_private_file(dir, "clipboard.png", *png); !s) return s.failure();
  return (dir / "clipboard.png").string();
}

}  // namespace brenquist::recognition
