// brenquist-content: packs and checks the enciphered content files.
//
//   brenquist-content pack <in.json> <out.enc>     encipher one JSON file (fresh nonce)
//   brenquist-content unpack <in.enc> <out.json>   decipher one file ("-" writes to standard output)
//   brenquist-content verify <folder>              decipher every .enc under the folder and parse it
//   brenquist-content build <source> <out>         build the data server's content folder from content/
//   brenquist-content bars <folder>                 the content's figures (sources or a built folder)
//
// The key is this build's content key (the build setting BRENQUIST_CONTENT_KEY_HEX); it is never read
// from the command line and never printed.
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "bars.h"
#include "payload.h"

namespace fs = std::filesystem;
using namespace brenquist::content;

namespace {

void print_bars(const fs::path& folder, const Key& key) {
  const Bars b = count_bars(folder, key);
  std::printf("opening-database games: %zu\nbook items: %zu\nduplicate puzzle positions: %zu\n", b.voded_games, b.book_items,
              b.duplicate_puzzles);
}

int usage() {
  std::fprintf(stderr,
               "usage: brenquist-content pack <in.json> <out.enc>\n"
               "       brenquist-content unpack <in.enc> <out.json|->\n"
               "       brenquist-content verify <folder>\n"
               "       brenquist-content build <source folder> <out folder>\n"
               "       brenquist-content bars <folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string cmd = argv[1];
  try {
    const Key& key = build_key();
    if (cmd == "pack" && argc == 4) {
      Bytes raw = read_bytes(argv[2]);
      std::string text(raw.begin(), raw.end());
      [[maybe_unused]] auto parsed = nlohmann::json::parse(text);  // only JSON is packed
      write_bytes_atomically(argv[3], encipher(text, key));
      return 0;
    }
    if (cmd == "unpack" && argc == 4) {
      auto d = decipher(read_bytes(argv[2]), key);
      if (!d.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[2], d.error.c_str());
        return 1;
      }
      if (std::string(argv[3]) == "-")
        std::cout << d.plaintext;
      else
        write_bytes_atomically(argv[3], Bytes(d.plaintext.begin(), d.plaintext.end()));
      return 0;
    }
    if (cmd == "verify" && argc == 3) {
      auto r = verify_folder(argv[2], key);
      for (const auto& f : r.failures) std::fprintf(stderr, "%s\n", f.c_str());
      std::printf("%zu files checked, %zu failed\n", r.checked, r.failures.size());
      return r.failures.empty() && r.checked > 0 ? 0 : 1;
    }
    if (cmd == "build" && argc == 4) {
      auto r = build_folder(argv[2], argv[3], key);
      std::printf("%zu files enciphered, %zu copied into %s\n", r.enciphered, r.copied, argv[3]);
      print_bars(argv[3], key);
      return 0;
    }
    if (cmd == "bars" && argc == 3) {
      print_bars(argv[2], key);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brenquist-content: %s\n", e.what());
    return 1;
  }
  return usage();
}
