#include "payload.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include <brenquist/content_key.h>
#include <nlohmann/json.hpp>

namespace brenquist::content {

namespace fs = std::filesystem;

namespace {

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_served_top(const fs::path& rel) {
  const std::string top = rel.begin()->string();
  return top == "data" || top == "tts" || top == "pikafish" || top == "xiangqi-recognition";
}

bool hidden(const fs::path& rel) {
  for (const auto& part : rel)
    if (!part.empty() && part.string().front() == '.') return true;
  return false;
}

using Ordered = nlohmann::ordered_json;

Ordered squares(const Ordered& s) {
  if (!s.is_string() || s.get_ref<const std::string&>().size() != 4) throw std::runtime_error("packed squares are not four digits");
  const std::string& t = s.get_ref<const std::string&>();
  for (char c : t)
    if (c < '0' || c > '9') throw std::runtime_error("packed squares are not four digits");
  return Ordered::array({Ordered::array({t[0] - '0', t[1] - '0'}), Ordered::array({t[2] - '0', t[3] - '0'})});
}

}  // namespace

std::string unpack_record_text(const std::string& text) {
  Ordered record = Ordered::parse(text);
  if (!record.is_object() || !record.contains("mainline") || !record["mainline"].is_object()) return text;
  Ordered& moves = record["mainline"]["moves"];
  if (!moves.is_array() || moves.empty() || !moves[0].is_array()) return text;
  Ordered pairs = Ordered::array();
  int step = 1;
  for (const Ordered& p : moves) {
    if (!p.is_array() || p.size() < 4 || p.size() > 5 || (p.size() == 5 && !p[4].is_object()))
      throw std::runtime_error("a packed move pair is not [red, squares, black, squares, fields]");
    Ordered pair = Ordered::object();
    pair["step"] = step++;
    pair["red"] = p[0];
    pair["black"] = p[2];
    if (!p[1].is_null()) pair["redFromTo"] = squares(p[1]);
    if (!p[3].is_null()) pair["blackFromTo"] = squares(p[3]);
    if (p.size() == 5)
      for (const auto& [k, v] : p[4].items()) pair[k] = v;
    pairs.push_back(std::move(pair));
  }
  moves = std::move(pairs);
  return record.dump() + "\n";
}

std::optional<Key> key_from_hex(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  Key key{};
  for (std::size_t i = 0; i < 32; ++i) {
    int hi = hex_value(hex[2 * i]), lo = hex_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

const Key& build_key() {
  static const Key key = [] {
    auto k = key_from_hex(deploy::kContentKeyHex);
    if (!k) throw std::runtime_error("the build's content key is not 64 hexadecimal digits");
    return *k;
  }();
  return key;
}

Bytes encipher(std::string_view plaintext, const Key& key, const std::array<std::uint8_t, 12>* fixed_nonce) {
  std::array<std::uint8_t, kNonceLength> nonce{};
  if (fixed_nonce) {
    nonce = *fixed_nonce;
  } else if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
    throw std::runtime_error("no random nonce available");
  }
  Bytes out(kMinPayload + plaintext.size());
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  std::copy(nonce.begin(), nonce.end(), out.begin() + 4);
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceLength), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
    throw std::runtime_error("cipher set-up failed");
  std::uint8_t* ct = out.data() + 4 + kNonceLength;
  if (!plaintext.empty() &&
      EVP_EncryptUpdate(ctx.get(), ct, &len, reinterpret_cast<const unsigned char*>(plaintext.data()),
                        static_cast<int>(plaintext.size())) != 1)
    throw std::runtime_error("enciphering failed");
  int tail = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), ct + len, &tail) != 1) throw std::runtime_error("enciphering failed");
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLength),
                          out.data() + out.size() - kTagLength) != 1)
    throw std::runtime_error("no tag");
  return out;
}

Deciphered decipher(const Bytes& payload, const Key& key) {
  Deciphered r;
  if (payload.size() < kMinPayload) {
    r.error = "Encrypted payload too short";
    return r;
  }
  if (!std::equal(kMagic.begin(), kMagic.end(), payload.begin())) {
    r.error = "Invalid encrypted payload magic";
    return r;
  }
  const std::uint8_t* nonce = payload.data() + 4;
  const std::uint8_t* ct = nonce + kNonceLength;
  const std::size_t ct_len = payload.size() - kMinPayload;
  std::uint8_t tag[kTagLength];
  std::copy(payload.end() - kTagLength, payload.end(), tag);
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string plain(ct_len, '\0');
  int len = 0, tail = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceLength), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1) {
    r.error = "cipher set-up failed";
    return r;
  }
  if (ct_len > 0 && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, ct,
                                      static_cast<int>(ct_len)) != 1) {
    r.error = "authentication failed";
    return r;
  }
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagLength), tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) != 1) {
    r.error = "authentication failed";
    return r;
  }
  r.ok = true;
  r.plaintext = std::move(plain);
  return r;
}

Bytes read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes_atomically(const fs::path& p, const Bytes& bytes, bool sync) {
  fs::create_directories(p.parent_path());
  std::random_device rd;
  const fs::path tmp = p.parent_path() / ("." + p.filename().string() + ".tmp." + std::to_string(rd()));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + tmp.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      throw std::runtime_error("cannot write " + tmp.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if ((sync && ::fsync(fd) != 0) || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + tmp.string());
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  if (ec) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot replace " + p.string() + ": " + ec.message());
  }
  if (!sync) return;  // a folder built aside is flushed, if at all, by whoever swaps it in
  int dir = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

BuildReport build_folder(const fs::path& source, const fs::path& out, const Key& key) {
  if (!fs::is_directory(source)) throw std::runtime_error("no content folder at " + source.string());
  BuildReport report;
  for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    const fs::path rel = fs::relative(it->path(), source);
    if (hidden(rel) || !is_served_top(rel) || std::distance(rel.begin(), rel.end()) < 2) continue;
    if (rel.extension() == ".json") {
      Bytes raw = read_bytes(it->path());
      std::string text(raw.begin(), raw.end());
      try {
        [[maybe_unused]] auto parsed = nlohmann::json::parse(text);
        text = unpack_record_text(text);
      } catch (const std::exception& e) {
        throw std::runtime_error(rel.string() + " is not a valid record: " + e.what());
      }
      fs::path target = out / rel;
      target.replace_extension(".enc");
      // The folder is built aside and swapped in whole, so its files need no flush one by one.
      write_bytes_atomically(target, encipher(text, key), false);
      ++report.enciphered;
    } else if (rel.extension() == ".md" || rel.extension() == ".txt") {
      continue;
    } else {
      write_bytes_atomically(out / rel, read_bytes(it->path()), false);
      ++report.copied;
    }
  }
  return report;
}

VerifyReport verify_folder(const fs::path& folder, const Key& key) {
  VerifyReport report;
  if (!fs::is_directory(folder)) {
    report.failures.push_back(folder.string() + ": not a folder");
    return report;
  }
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file() || it->path().extension() != ".enc") continue;
    ++report.checked;
    const std::string name = fs::relative(it->path(), folder).string();
    auto d = decipher(read_bytes(it->path()), key);
    if (!d.ok) {
      report.failures.push_back(name + ": " + d.error);
      continue;
    }
    try {
      [[maybe_unused]] auto parsed = nlohmann::json::parse(d.plaintext);
    } catch (const std::exception& e) {
      report.failures.push_back(name + ": not JSON: " + e.what());
    }
  }
  return report;
}

}  // namespace brenquist::content
