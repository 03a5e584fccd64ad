#include "bars.h"

#include <map>
#include <regex>
#include <set>
#include <vector>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace brenquist::content {

namespace fs = std::filesystem;

namespace {

// A board as its FEN placement rows (row 0 of the records is the last FEN row, Red's back rank), with the
// side to move; moves are applied by their stored squares, as the viewer replays them.
struct Board {
  std::vector<std::string> rows;  // 10 rows of 9 characters, '.' for empty, FEN order (top first)
  char side = 'w';

  static Board from_fen(const std::string& fen) {
    Board b;
    std::string row;
    std::size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
      const char c = fen[i];
      if (c == '/') {
        b.rows.push_back(row);
        row.clear();
      } else if (c >= '1' && c <= '9') {
        row.append(static_cast<std::size_t>(c - '0'), '.');
      } else {
        row.push_back(c);
      }
    }
    b.rows.push_back(row);
    if (i + 1 < fen.size()) b.side = fen[i + 1];
    return b;
  }

  std::string key() const {
    std::string k;
    for (const auto& r : rows) k += r + '/';
    return k + side;
  }

  // [[col,row],[col,row]]; false when the squares are missing or off the board.
  bool apply(const nlohmann::json& from_to) {
    if (!from_to.is_array() || from_to.size() != 2) return false;
    const int fc = from_to[0][0], fr = from_to[0][1], tc = from_to[1][0], tr = from_to[1][1];
    if (rows.size() != 10 || fc < 0 || fc > 8 || tc < 0 || tc > 8 || fr < 0 || fr > 9 || tr < 0 || tr > 9) return false;
    char& from = rows[9 - fr][fc];
    rows[9 - tr][tc] = from;
    from = '.';
    side = side == 'w' ? 'b' : 'w';
    return true;
  }
};

// Every position a line and the lines forking from it pass through, by their stored squares.
void line_positions(const Board& start, const nlohmann::json& moves, const nlohmann::json& footnotes, std::set<std::string>& out,
                    int depth = 0) {
  if (depth > 64 || !moves.is_array()) return;
  Board b = start;
  out.insert(b.key());
  for (const auto& pair : moves) {
    for (const char* half : {"redFromTo", "blackFromTo"}) {
      if (pair.contains(half) && b.apply(pair[half])) out.insert(b.key());
    }
  }
  if (!footnotes.is_array()) return;
  for (const auto& fn : footnotes) {
    // The fork's start: every pair before its step, and Red's half of that pair when Black's move forks.
    const int at = fn.value("atStep", 0);
    const bool black = fn.value("side", std::string()) == "black";
    Board f = start;
    for (const auto& pair : moves) {
      const int step = pair.value("step", 0);
      if (step > at || (step == at && !black)) break;
      if (pair.contains("redFromTo")) f.apply(pair["redFromTo"]);
      if (step == at) break;
      if (pair.contains("blackFromTo")) f.apply(pair["blackFromTo"]);
    }
    for (const auto& v : fn.value("variants", nlohmann::json::array()))
      line_positions(f, v.value("moves", nlohmann::json::array()), v.value("footnotes", nlohmann::json::array()), out, depth + 1);
    if (fn.contains("moves")) line_positions(f, fn["moves"], fn.value("footnotes", nlohmann::json::array()), out, depth + 1);
  }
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
  // Each puzzle book's start positions, and every position its items' lines pass through.
  std::map<std::string, std::set<std::string>> starts_of_book;
  std::map<std::string, std::set<std::string>> lines_of_book;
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
    if (fen.empty()) continue;
    const Board start = Board::from_fen(fen);
    starts_of_book[book].insert(start.key());
    const auto& main = record.value("mainline", nlohmann::json::object());
    line_positions(start, main.value("moves", nlohmann::json::array()), main.value("footnotes", nlohmann::json::array()),
                   lines_of_book[book]);
  }
  // A start position is repeated when another puzzle book holds it, as a start or inside a solution.
  std::set<std::string> repeated;
  for (const auto& [book, starts] : starts_of_book)
    for (const auto& position : starts)
      for (const auto& [other, lines] : lines_of_book)
        if (other != book && (lines.count(position) > 0 || starts_of_book[other].count(position) > 0)) repeated.insert(position);
  bars.duplicate_puzzles = repeated.size();
  return bars;
}

}  // namespace brenquist::content
