#include "bars.h"

#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace brenquist::content {

namespace fs = std::filesystem;

namespace {

// "rnbakabnr/9/… w - - 0 1" → "rnbakabnr/9/… w": the board and the side to move.
std::string position_of(const std::string& fen) {
  const auto board_end = fen.find(' ');
  if (board_end == std::string::npos) return fen;
  const auto side_end = fen.find(' ', board_end + 1);
  return fen.substr(0, side_end);
}

std::string record_text(const fs::path& file, const Key& key) {
  Bytes raw = read_bytes(file);
  if (file.extension() != ".enc") return std::string(raw.begin(), raw.end());
  auto d = decipher(raw, key);
  if (!d.ok) throw std::runtime_error(file.string() + ": " + d.error);
  return d.plaintext;
}

}  // namespace

Bars count_bars(const fs::path& folder, const Key& key) {
  Bars bars;
  const fs::path data = folder / "data";
  if (!fs::is_directory(data)) return bars;
  static const std::regex item(R"((cuc|bai)-\d+\.(json|enc))");
  std::map<std::string, std::set<std::string>> books_of_position;
  for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file() || !std::regex_match(it->path().filename().string(), item)) continue;
    const fs::path rel = fs::relative(it->path(), data);
    const std::string top = rel.begin()->string();
    if (top == "voded") {
      ++bars.voded_games;
      continue;
    }
    ++bars.book_items;
    if (top != "sat-pha") continue;
    const std::string book = std::next(rel.begin())->string();
    const auto record = nlohmann::json::parse(record_text(it->path(), key));
    const auto fen = record.value("initialFen", std::string());
    if (!fen.empty()) books_of_position[position_of(fen)].insert(book);
  }
  for (const auto& [position, books] : books_of_position)
    if (books.size() > 1) ++bars.duplicate_puzzles;
  return bars;
}

}  // namespace brenquist::content
