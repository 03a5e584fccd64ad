// The content payload, the folder build and check, and the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <random>

#include <brenquist/content_key.h>

#include "payload.h"

namespace brenquist::content {
namespace {

namespace fs = std::filesystem;

Bytes hex(std::string_view h) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}

struct Tmp {
  fs::path path;
  Tmp() {
    path = fs::temp_directory_path() / ("brenquist-content-" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~Tmp() { fs::remove_all(path); }
};

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string read(const fs::path& p) {
  auto b = read_bytes(p);
  return {b.begin(), b.end()};
}

TEST(Payload, MatchesTheStandardAesGcmVectors) {
  const Key zero{};
  const std::array<std::uint8_t, 12> nonce{};
  // AES-256-GCM, zero key and nonce: empty plaintext, then one zero block.
  auto empty = encipher("", zero, &nonce);
  ASSERT_EQ(empty.size(), 32u);
  EXPECT_EQ(std::string(empty.begin(), empty.begin() + 4), "VKR1");
  EXPECT_EQ(Bytes(empty.begin() + 16, empty.end()), hex("530f8afbc74536b9a963b4f1c4cb738b"));
  auto block = encipher(std::string(16, '\0'), zero, &nonce);
  ASSERT_EQ(block.size(), 48u);
  EXPECT_EQ(Bytes(block.begin() + 16, block.begin() + 32), hex("cea7403d4d606b6e074ec5d3baf39d18"));
  EXPECT_EQ(Bytes(block.end() - 16, block.end()), hex("d0d1c8a799996bf0265b98b5d48ab919"));
}

TEST(Payload, RoundTripAndFreshNonces) {
  const Key& key = build_key();
  const std::string text = R"({"id":1,"title":"Thu\u1eadn ph\u00e1o","mainline":{"moves":[]}})";
  auto a = encipher(text, key);
  auto b = encipher(text, key);
  ASSERT_EQ(a.size(), text.size() + 32);
  EXPECT_NE(Bytes(a.begin() + 4, a.begin() + 16), Bytes(b.begin() + 4, b.begin() + 16)) << "nonces repeat";
  EXPECT_NE(a, b);
  auto d = decipher(a, key);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.plaintext, text);
  EXPECT_EQ(decipher(b, key).plaintext, text);
}

TEST(Payload, FailureTable) {
  const Key& key = build_key();
  auto good = encipher("{\"a\":1}", key);
  Key other = key;
  other[0] ^= 1;
  auto flipped_tag = good;
  flipped_tag.back() ^= 1;
  auto flipped_body = good;
  flipped_body[17] ^= 0x80;
  auto flipped_nonce = good;
  flipped_nonce[5] ^= 1;
  auto bad_magic = good;
  bad_magic[3] = '2';
  struct Case {
    const char* name;
    Bytes payload;
    const Key* key;
    const char* error;
  };
  const Case cases[] = {
      {"31 bytes", Bytes(31, 0), &key, "Encrypted payload too short"},
      {"empty", Bytes(), &key, "Encrypted payload too short"},
      {"fourth magic byte", bad_magic, &key, "Invalid encrypted payload magic"},
      {"tag", flipped_tag, &key, "authentication failed"},
      {"ciphertext", flipped_body, &key, "authentication failed"},
      {"nonce", flipped_nonce, &key, "authentication failed"},
      {"wrong key", good, &other, "authentication failed"},
  };
  for (const auto& c : cases) {
    auto d = decipher(c.payload, *c.key);
    EXPECT_FALSE(d.ok) << c.name;
    EXPECT_EQ(d.error, c.error) << c.name;
    EXPECT_TRUE(d.plaintext.empty()) << c.name;
  }
  auto minimal = decipher(encipher("", key), key);
  EXPECT_TRUE(minimal.ok);
  EXPECT_EQ(minimal.plaintext, "");
}

TEST(Payload, KeyFromHex) {
  EXPECT_TRUE(key_from_hex(std::string(64, 'a')));
  EXPECT_TRUE(key_from_hex(std::string(64, 'F')));
  EXPECT_FALSE(key_from_hex(std::string(63, 'a')));
  EXPECT_FALSE(key_from_hex(std::string(65, 'a')));
  EXPECT_FALSE(key_from_hex(std::string(63, 'a') + "g"));
  EXPECT_EQ(key_from_hex(deploy::kContentKeyHex).value(), build_key());
  EXPECT_EQ((*key_from_hex("0f" + std::string(62, '0')))[0], 0x0f);
}

TEST(ContentFolder, BuildEnciphersJsonCopiesAudioAndLeavesNotesOut) {
  Tmp tmp;
  const fs::path src = tmp.path / "src", out = tmp.path / "out";
  write(src / "data/tolvaren/cuc-01.json", R"({"id":1})");
  write(src / "data/voded/thuan-phao/s03/bai-007.json", R"({"id":7})");
  write(src / "tts/ui/vi/abc.wav", "RIFF....");
  write(src / "data/README.md", "notes");
  write(src / "data/.hidden/cuc-09.json", R"({"id":9})");
  write(src / "catalogue/books.json", "{}");  // not a served folder
  write(src / "README.md", "notes");
  auto report = build_folder(src, out, build_key());
  EXPECT_EQ(report.enciphered, 2u);
  EXPECT_EQ(report.copied, 1u);
  EXPECT_TRUE(fs::exists(out / "data/tolvaren/cuc-01.enc"));
  EXPECT_TRUE(fs::exists(out / "data/voded/thuan-phao/s03/bai-007.enc"));
  EXPECT_EQ(read(out / "tts/ui/vi/abc.wav"), "RIFF....");
  EXPECT_FALSE(fs::exists(out / "data/README.md"));
  EXPECT_FALSE(fs::exists(out / "data/.hidden"));
  EXPECT_FALSE(fs::exists(out / "catalogue"));
  auto d = decipher(read_bytes(out / "data/tolvaren/cuc-01.enc"), build_key());
  EXPECT_EQ(d.plaintext, R"({"id":1})");

  auto check = verify_folder(out, build_key());
  EXPECT_EQ(check.checked, 2u);
  EXPECT_TRUE(check.failures.empty());

  auto damaged = read_bytes(out / "data/tolvaren/cuc-01.enc");
  damaged[20] ^= 1;
  write_bytes_atomically(out / "data/tolvaren/cuc-01.enc", damaged);
  write_bytes_atomically(out / "data/tolvaren/cuc-02.enc", encipher("not json", build_key()));
  check = verify_folder(out, build_key());
  EXPECT_EQ(check.checked, 3u);
  ASSERT_EQ(check.failures.size(), 2u);
  std::sort(check.failures.begin(), check.failures.end());
  EXPECT_EQ(check.failures[0], "data/tolvaren/cuc-01.enc: authentication failed");
  EXPECT_EQ(check.failures[1].rfind("data/tolvaren/cuc-02.enc: not JSON", 0), 0u) << check.failures[1];
}

TEST(ContentFolder, InvalidJsonStopsTheBuild) {
  Tmp tmp;
  write(tmp.path / "src/data/tolvaren/cuc-01.json", "{broken");
  EXPECT_THROW(build_folder(tmp.path / "src", tmp.path / "out", build_key()), std::runtime_error);
}

TEST(ContentFolder, PackedGameRecordsAreServedInFull) {
  // Two pairs: Red and Black with squares, then Red alone with its comment and result after the squares.
  const std::string packed =
      R"({"id":2,"title":"甲 – 乙","mainline":{"label":"x","endsAtFigure":1,"moves":[["P2-5","7242","M8.7","7967"],)"
      R"(["X1-2","8070",null,null,{"note":"将军。","result":"red-wins"}]]},"description":"d"})";
  const std::string full =
      R"({"id":2,"title":"甲 – 乙","mainline":{"label":"x","endsAtFigure":1,"moves":[{"step":1,"red":"P2-5","black":"M8.7",)"
      R"("redFromTo":[[7,2],[4,2]],"blackFromTo":[[7,9],[6,7]]},{"step":2,"red":"X1-2","black":null,"redFromTo":[[8,0],[7,0]],)"
      R"("note":"将军。","result":"red-wins"}]},"description":"d"})"
      "\n";
  EXPECT_EQ(unpack_record_text(packed), full);
  // Records written in full, and other JSON, pass unchanged.
  for (const std::string same : {full, std::string(R"({"a":[[1,2]]})"), std::string(R"({"mainline":{"moves":[]}})"), std::string("[1]")})
    EXPECT_EQ(unpack_record_text(same), same);
  // Malformed pairs stop the build.
  for (const char* bad : {R"({"mainline":{"moves":[["P2-5","724","M8.7","7967"]]}})", R"({"mainline":{"moves":[["P2-5","7242"]]}})",
                          R"({"mainline":{"moves":[["P2-5","72a2",null,null]]}})", R"({"mainline":{"moves":[["P2-5","7242",null,null,3]]}})"}) {
    EXPECT_THROW(unpack_record_text(bad), std::runtime_error) << bad;
    Tmp tmp;
    write(tmp.path / "src/data/voded/thuan-phao/s02/bai-002.json", bad);
    EXPECT_THROW(build_folder(tmp.path / "src", tmp.path / "out", build_key()), std::runtime_error) << bad;
  }
  Tmp tmp;
  write(tmp.path / "src/data/voded/thuan-phao/s02/bai-002.json", packed);
  build_folder(tmp.path / "src", tmp.path / "out", build_key());
  auto served = decipher(read_bytes(tmp.path / "out/data/voded/thuan-phao/s02/bai-002.enc"), build_key());
  ASSERT_TRUE(served.ok);
  EXPECT_EQ(served.plaintext, full);
}

TEST(ContentFolder, TheAuthoredContentBuildsAndVerifies) {
  Tmp tmp;
  auto report = build_folder(BRENQUIST_CONTENT_SOURCE, tmp.path / "out", build_key());
  EXPECT_GT(report.enciphered, 0u);
  auto check = verify_folder(tmp.path / "out", build_key());
  EXPECT_EQ(check.checked, report.enciphered);
  EXPECT_TRUE(check.failures.empty()) << check.failures.front();
}

int run(const std::string& cmd, std::string* output) {
  const std::string full = cmd + " 2>&1";
  FILE* p = popen(full.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ContentTool, PacksUnpacksAndNeverPrintsTheKey) {
  Tmp tmp;
  const std::string tool = BRENQUIST_CONTENT_TOOL;
  write(tmp.path / "in.json", R"({"id":3,"title":"x"})");
  std::string out;
  ASSERT_EQ(run(tool + " pack " + (tmp.path / "in.json").string() + " " + (tmp.path / "a.enc").string(), &out), 0) << out;
  ASSERT_EQ(run(tool + " pack " + (tmp.path / "in.json").string() + " " + (tmp.path / "b.enc").string(), &out), 0) << out;
  EXPECT_NE(read(tmp.path / "a.enc"), read(tmp.path / "b.enc"));
  std::string plain;
  ASSERT_EQ(run(tool + " unpack " + (tmp.path / "a.enc").string() + " -", &plain), 0);
  EXPECT_EQ(plain, R"({"id":3,"title":"x"})");
  EXPECT_EQ(run(tool + " verify " + tmp.path.string(), &out), 0) << out;
  // No key on the command line: extra arguments are a usage error.
  EXPECT_EQ(run(tool + " pack " + (tmp.path / "in.json").string() + " " + (tmp.path / "c.enc").string() +
                    " --key " + std::string(64, '0'),
                &out),
            2);
  EXPECT_FALSE(fs::exists(tmp.path / "c.enc"));
  write(tmp.path / "bad.enc", "VKR1 but far too short");
  EXPECT_EQ(run(tool + " unpack " + (tmp.path / "bad.enc").string() + " -", &out), 1);
  EXPECT_EQ(out.find(std::string(deploy::kContentKeyHex)), std::string::npos) << "the key was printed";
}

}  // namespace
}  // namespace brenquist::content
