#include "recognition/clipboard.h"

#include <gtk/gtk.h>

#include <cstdint>

#include "recognition/image.h"
#include "recognition/staging.h"

namespace brenquist::recognition {

Outcome<std::vector<uint8_t>> read_clipboard_image() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("clipboard unavailable: no display");
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return fail("clipboard unavailable");
  GdkAtom* targets = nullptr;
  gint count = 0;
  if (!gtk_clipboard_wait_for_targets(clipboard, &targets, &count)) return fail("clipboard_empty");
  GdkAtom chosen = GDK_NONE;
  for (const char* type : {"image/png", "image/jpeg", "image/webp", "image/tiff"}) {
    const GdkAtom wanted = gdk_atom_intern_static_string(type);
    for (gint i = 0; i < count && chosen == GDK_NONE; ++i)
      if (targets[i] == wanted) chosen = wanted;
    if (chosen != GDK_NONE) break;
  }
  g_free(targets);
  if (chosen == GDK_NONE) return fail("clipboard_empty");
  GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, chosen);
  if (!data) return fail("clipboard_empty");
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  Outcome<std::vector<uint8_t>> out = fail("clipboard_empty");
  if (bytes && length > 0 && uint64_t(length) > kMaxImageFileBytes)
    out = fail("clipboard image too large");
  else if (bytes && length > 0)
    out = std::vector<uint8_t>(bytes, bytes + length);
  gtk_selection_data_free(data);
  return out;
}

Outcome<std::string> save_clipboard_image(const std::vector<uint8_t>& bytes, const std::filesystem::path& dir) {
  auto image = decode_image(bytes);
  if (!image) {
    if (image.error().find("image too large") != std::string::npos) return fail("clipboard image too large");
    return fail("clipboard_empty");
  }
  const uint32_t w = image->width, h = image->height;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    rgba[i * 4 + 0] = image->pixels[i * 3 + 0];
    rgba[i * 4 + 1] = image->pixels[i * 3 + 1];
    rgba[i * 4 + 2] = image->pixels[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  image->pixels = {};
  auto png = encode_png_rgba(rgba.data(), w, h);
  if (!png) return png.failure();
  if (auto s = write_private_file(dir, "clipboard.png", *png); !s) return s.failure();
  return (dir / "clipboard.png").string();
}

}  // namespace brenquist::recognition
