/*
 * Gives tests of HTTPS code a real TLS peer on the loopback address, with certificates made for
 * the purpose. A test first gets a TestPki, whose PEM files a TlsTestServer then loads and whose
 * CA file the client under test or raw_https_request trusts. Handlers go onto the server before
 * start(), which fills in the port that origin() reports. Set-up failures pass through check() and
 * throw, while a failed exchange in raw_https_request comes back as status 0.
 */
#include "cdn/testing/tls_test_server.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace brenquist::cdn::testing {

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

// P-256 keys are quick to generate, so each call makes a fresh one.
PKey new_key() {
  PKey key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key generation");
  return key;
}

// The context tells OpenSSL which certificates to derive a value from: "hash" reads the subject's
// public key, "keyid" the issuer's key identifier. The subject's key must therefore be set before
// this is called. X509_add_ext stores a copy, so the extension made here is freed afterwards.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Without an issuer the certificate is self-signed: it takes its own subject as issuer name and is
// signed with its own key. For a server certificate, pass both the issuer and the issuer's key.
Cert new_cert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuer_key, bool ca) {
  Cert cert(X509_new(), &X509_free);
  check(cert != nullptr, "certificate");
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // With the top bit clear the serial is a positive DER integer of at most 16 bytes, with no extra
  // leading zero byte.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Validity starts one hour in the past, so a slightly slow clock still accepts the certificate,
  // and ends seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1,
                             -1, 0);
  X509* iss = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(iss));
  if (ca) {
    add_ext(cert.get(), iss, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert.get(), iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(cert.get(), iss, NID_subject_key_identifier, "hash");
  } else {
    add_ext(cert.get(), iss, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), iss, NID_key_usage, "critical,digitalSignature");
    add_ext(cert.get(), iss, NID_ext_key_usage, "serverAuth");
    // Clients match the host they dialled against these names, so a test that uses another host
    // name or address needs it added here.
    add_ext(cert.get(), iss, NID_subject_alt_name, "DNS:localhost,DNS:cdn.localhost,IP:127.0.0.1");
    add_ext(cert.get(), iss, NID_authority_key_identifier, "keyid");
  }
  // Signing comes last because the signature covers all fields and extensions; a change after it
  // would make verification fail.
  check(X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) > 0, "signing");
  return cert;
}

std::string cert_pem(X509* cert) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  // The memory belongs to the BIO, so the text is copied out before the BIO is freed on return.
  return std::string(data, static_cast<std::size_t>(n));
}

std::string key_pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  // No cipher is passed, so the key is written unencrypted and can be loaded without a passphrase.
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  check(static_cast<bool>(out), "writing a PEM file");
}

// Finds the line that starts with the field name and a colon, and converts its number from kB:
// "VmRSS: 2048 kB" gives 2097152. Returns 0 when the file or the field is absent.
std::size_t status_field(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) {
      std::istringstream ss(line.substr(key.size()));
      std::size_t kb = 0;
      ss >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

// A server certificate for the loopback names signed by `ca`, written with the CA into `dir`.
TestPki issue_server_certificate(const std::filesystem::path& dir, X509* ca, EVP_PKEY* ca_key) {
  std::filesystem::create_directories(dir);
  PKey server_key = new_key();
  Cert server = new_cert(server_key.get(), "localhost", ca, ca_key, false);
  TestPki pki;
  pki.dir = dir;
  pki.ca_pem = cert_pem(ca);
  pki.ca_file = dir / "ca.pem";
  pki.cert_file = dir / "server.pem";
  pki.key_file = dir / "server.key";
  write_text(pki.ca_file, pki.ca_pem);
  write_text(pki.cert_file, cert_pem(server.get()));
  write_text(pki.key_file, key_pem(server_key.get()));
  return pki;
}

}  // namespace

// The CA key is neither written to `dir` nor kept, so no further certificate can be issued under
// this CA once the call returns.
TestPki TestPki::make(const std::filesystem::path& dir, std::string_view ca_name) {
  PKey ca_key = new_key();
  Cert ca = new_cert(ca_key.get(), std::string(ca_name), nullptr, nullptr, true);
  return issue_server_certificate(dir, ca.get(), ca_key.get());
}

TestPki TestPki::signed_by(const std::filesystem::path& dir, const std::filesystem::path& ca_cert_file,
                           const std::filesystem::path& ca_key_file) {
  std::unique_ptr<FILE, decltype(&fclose)> cf(fopen(ca_cert_file.c_str(), "r"), &fclose);
  std::unique_ptr<FILE, decltype(&fclose)> kf(fopen(ca_key_file.c_str(), "r"), &fclose);
  // Both handles are tested before use because the PEM readers need an open file.
  check(cf && kf, "reading the CA files");
  Cert ca(PEM_read_X509(cf.get(), nullptr, nullptr, nullptr), &X509_free);
  PKey ca_key(PEM_read_PrivateKey(kf.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  check(ca && ca_key, "parsing the CA files");
  return issue_server_certificate(dir, ca.get(), ca_key.get());
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("brenquist-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    // create_directory returns false when the folder already exists, so a name is kept only if
    // this call created it; otherwise another random number is tried.
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

TlsTestServer::TlsTestServer(const TestPki& pki)
    : server_(std::make_unique<httplib::SSLServer>(pki.cert_file.c_str(), pki.key_file.c_str())) {
  check(server_->is_valid(), "TLS server set-up");
}

// The thread must be joined before its member is destroyed, since destroying a joinable
// std::thread ends the process.
TlsTestServer::~TlsTestServer() { stop(); }

void TlsTestServer::start() {
  // Binding happens on the calling thread so that the port is known before the listener runs;
  // listen_after_bind then blocks its own thread until stop(). The polling below lasts at most 500
  // rounds of 2 ms, about one second.
  port_ = server_->bind_to_any_port("127.0.0.1");
  check(port_ > 0, "bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void TlsTestServer::stop() {
  // The thread is joinable only between start() and the first stop(), so repeated calls, including
  // the destructor's, do nothing. The server is told to stop first, or join() would wait for a
  // listener that keeps running.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

// Uses the name "localhost", which the certificate covers. The port is 0 until start() has run.
std::string TlsTestServer::origin() const { return "https://localhost:" + std::to_string(port_); }

std::string RawResponse::header(const std::string& name) const {
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::istringstream in(head);
  std::string line;
  // The colon is part of the match, so "Content" does not find "Content-Length".
  const std::string want = lower(name) + ":";
  while (std::getline(in, line)) {
    if (lower(line).rfind(want, 0) == 0) {
      // Lower-casing keeps the length, so the offset also fits the original line and the value
      // keeps its case: "Content-Type: text/plain" is cut after 13 characters, then trimmed of
      // blanks and the CR that getline leaves.
      std::string v = line.substr(want.size());
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(v.begin());
      while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
      return v;
    }
  }
  return {};
}

RawResponse raw_https_request(int port, const std::filesystem::path& ca_file, const std::string& request) {
  RawResponse out;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
  check(ctx != nullptr, "TLS client context");
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  check(SSL_CTX_load_verify_locations(ctx.get(), ca_file.c_str(), nullptr) == 1, "loading the test CA");
  std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(BIO_new_ssl_connect(ctx.get()), &BIO_free_all);
  check(bio != nullptr, "TLS connection");
  SSL* ssl = nullptr;
  // The SSL object stays owned by the BIO chain and is not freed separately.
  BIO_get_ssl(bio.get(), &ssl);
  SSL_set_tlsext_host_name(ssl, "localhost");
  // The line above sends the name to the server (SNI); this one makes verification require it in
  // the certificate. The connection itself goes to the numeric address, so nothing is resolved.
  SSL_set1_host(ssl, "localhost");
  const std::string target = "127.0.0.1:" + std::to_string(port);
  BIO_set_conn_hostname(bio.get(), target.c_str());
  if (BIO_do_connect(bio.get()) <= 0 || BIO_do_handshake(bio.get()) <= 0) return out;
  std::size_t sent = 0;
  while (sent < request.size()) {
    // A write may take only part of the request, so the loop goes on from what was sent.
    int n = BIO_write(bio.get(), request.data() + sent, static_cast<int>(request.size() - sent));
    if (n <= 0) return out;
    sent += static_cast<std::size_t>(n);
  }
  std::string all;
  char buf[16384];
  for (;;) {
    int n = BIO_read(bio.get(), buf, sizeof buf);
    // A close and a read error both end the loop, and what arrived so far is still parsed.
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  auto split = all.find("\r\n\r\n");
  // Without a blank line everything counts as head and the body stays empty. The body is the raw
  // bytes, so chunked framing is not removed.
  out.head = all.substr(0, split);
  if (split != std::string::npos) out.body = all.substr(split + 4);
  // In "HTTP/1.1 404 Not Found" the code starts at offset 9, and 12 characters are the least that
  // hold three digits.
  if (out.head.rfind("HTTP/1.", 0) == 0 && out.head.size() >= 12) out.status = std::atoi(out.head.c_str() + 9);
  return out;
}

// Collects six bits per character and emits a byte whenever eight are there. "Zm8=" gives 'f'
// after the second character with 4 bits left, 'o' after the third with 2 left, and those are
// dropped at "=". Older bits shifted out of the buffer do no harm, since each byte is masked from
// the low end.
std::string base64_decode(std::string_view text) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const auto pos = kAlphabet.find(c);
    if (pos == std::string_view::npos) throw std::invalid_argument("not Base64: " + std::string(1, c));
    buffer = (buffer << 6) | static_cast<unsigned>(pos);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

std::size_t resident_bytes() { return status_field("VmRSS"); }
// The high-water mark does not fall when memory is released, so an earlier peak in the same
// process hides a smaller later one.
std::size_t peak_resident_bytes() { return status_field("VmHWM"); }

}  // namespace brenquist::cdn::testing
