// The system clipboard's picture (GTK), for pasting a board picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "recognition/outcome.h"

namespace brenquist::recognition {

// Main thread only: the bytes of the clipboard's picture, as the first picture type it offers that the
// decoders read (PNG first, then JPEG, WebP, TIFF). Nothing is decoded here. "clipboard_empty" when the
// clipboard holds no such picture; "clipboard image too large" above kMaxImageFileBytes.
Outcome<std::vector<uint8_t>> read_clipboard_image();

// Any thread: checks the picture's size from its header (as for a picked file: a picture announcing
// more than kMaxPixels is refused before anything is decoded), decodes it and writes it as 8-bit RGBA
// PNG to dir/"clipboard.png" (private file). Gives the file's path.
Outcome<std::string> save_clipboard_image(const std::vector<uint8_t>& bytes, const std::filesystem::path& dir);

}  // namespace brenquist::recognition
