// The system clipboard's image (GTK), for pasting a board picture. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "recognition/outcome.h"

namespace brenquist::recognition {

// Reads the clipboard's image as 8-bit RGBA and writes it as PNG to dir/"clipboard.png" (private file).
// "clipboard_empty" when the clipboard holds no usable image. Must run on the GTK main thread.
Outcome<std::string> save_clipboard_image(const std::filesystem::path& dir);

}  // namespace brenquist::recognition
