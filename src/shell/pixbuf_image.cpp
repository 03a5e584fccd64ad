/*
 * Feeds encoded image bytes to a GdkPixbufLoader, either just far enough to learn the size or to
 * the end for tightly packed RGBA. Both paths hook the loader's size-prepared signal, whose
 * handler runs inside a write or close call and hands its findings back through a struct on the
 * caller's stack. The loader is closed before its last unref on success and failure alike, and a
 * failure leaves its reason in the error string.
 */
#include "shell/pixbuf_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace brenquist::shell {

namespace {

struct SizeCheck {
  int width = 0, height = 0;
  bool too_large = false;
};

std::string too_large_text(std::uint64_t w, std::uint64_t h) {
  return "image too large: " + std::to_string(w) + "x" + std::to_string(h) + " exceeds " +
         std::to_string(kMaxImagePixels) + " pixels";
}

// Called once the loader has read the header. A size of 0 × 0 makes the loaders stop before they
// allocate the pixels.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* check = static_cast<SizeCheck*>(data);
  check->width = width;
  check->height = height;
  // The product is taken in 64 bits because it can pass the range of int: 65535 x 65535 is
  // 4,294,836,225. A side of zero or less is refused the same way.
  if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels) {
    check->too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

struct HeaderSize {
  int width = 0, height = 0;
  bool seen = false;
};

void on_header_size(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* size = static_cast<HeaderSize*>(data);
  size->width = width;
  size->height = height;
  size->seen = true;
  gdk_pixbuf_loader_set_size(loader, 0, 0);  // no pixels: the loader stops here
}

}  // namespace

bool image_size_pixbuf(const std::string& bytes, std::uint32_t& width, std::uint32_t& height, std::string& error) {
  constexpr std::size_t kStep = 4096;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  HeaderSize size;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_header_size), &size);
  GError* err = nullptr;
  // 10,000 bytes would go in as 4096, 4096 and 1808, but the loop ends after the step in which the
  // handler sets seen.
  for (std::size_t at = 0; at < bytes.size() && !size.seen; at += kStep) {
    const std::size_t n = std::min(kStep, bytes.size() - at);
    if (!gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), n, &err)) break;
  }
  // Without a header so far, closing may still deliver it or explain the failure, as with empty
  // input. Otherwise err may already be set, and GLib wants an empty GError passed in, so the
  // close's own error is dropped.
  if (!size.seen && !err) gdk_pixbuf_loader_close(loader, &err);
  else gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  // A usable size wins over an error raised by the same write.
  if (!size.seen || size.width <= 0 || size.height <= 0) {
    error = err ? err->message : "image could not be decoded";
    if (err) g_error_free(err);
    return false;
  }
  if (err) g_error_free(err);
  width = std::uint32_t(size.width);
  height = std::uint32_t(size.height);
  return true;
}

bool decode_image_pixbuf(const std::string& bytes, DecodedImage& out, std::string& error) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  SizeCheck check;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &check);
  GError* err = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &err) &&
            gdk_pixbuf_loader_close(loader, &err);
  // The loader owns this pixbuf, so it is not unreferenced here and must not be used after the
  // loader is released.
  GdkPixbuf* pixbuf = ok && !check.too_large ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf && std::uint64_t(gdk_pixbuf_get_width(pixbuf)) * std::uint64_t(gdk_pixbuf_get_height(pixbuf)) >
                    kMaxImagePixels) {
    // A loader that sent no size before its pixels.
    check.too_large = true;
    check.width = gdk_pixbuf_get_width(pixbuf);
    check.height = gdk_pixbuf_get_height(pixbuf);
    pixbuf = nullptr;
  }
  if (!pixbuf) {
    if (check.too_large)
      error = too_large_text(std::uint64_t(std::max(check.width, 0)), std::uint64_t(std::max(check.height, 0)));
    else
      error = err ? err->message : "image could not be decoded";
    if (err) g_error_free(err);
    if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return false;
  }
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  out.width = gdk_pixbuf_get_width(rgba);
  out.height = gdk_pixbuf_get_height(rgba);
  int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  out.rgba.clear();
  out.rgba.reserve(std::size_t(out.width) * out.height * 4);
  // Rows can be padded, so each is copied from its own stride offset: a 3-pixel row gives 12
  // bytes, whatever the stride.
  for (std::uint32_t row = 0; row < out.height; ++row)
    out.rgba.append(reinterpret_cast<const char*>(pixels + std::size_t(row) * stride), std::size_t(out.width) * 4);
  g_object_unref(rgba);
  g_object_unref(loader);
  return true;
}

}  // namespace brenquist::shell
