// The content's figures over a content folder (the authored sources or the server's enciphered folder):
// opening-database games, book items, and puzzle positions that stand in more than one puzzle book.
#pragma once

#include <cstddef>
#include <filesystem>

#include "payload.h"

namespace brenquist::content {

struct Bars {
  std::size_t voded_games = 0;
  std::size_t book_items = 0;
  // Start positions (board and side to move) of puzzle items that another puzzle book also holds, as a start
  // or inside the lines of an item (replayed by their stored squares).
  std::size_t duplicate_puzzles = 0;
};

// Counts the item files under <folder>/data ("cuc-N" and "bai-N", ".json" or ".enc"); the puzzle books'
// items (data/sat-pha/<book>/) are read, deciphered with `key` where enciphered. Throws std::runtime_error
// on an item that cannot be read.
Bars count_bars(const std::filesystem::path& folder, const Key& key);

}  // namespace brenquist::content
