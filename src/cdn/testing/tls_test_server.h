// Test helpers for HTTPS code: a per-run test CA with a loopback server certificate, and a scripted TLS
// server (cpp-httplib with OpenSSL) on 127.0.0.1 with an ephemeral port. For tests only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

namespace brenquist::cdn::testing {

// A CA and a server certificate for "localhost", "cdn.localhost" and 127.0.0.1 signed by it, written as PEM
// files into `dir` (ca.pem, server.pem, server.key).
struct TestPki {
  std::filesystem::path dir;
  std::string ca_pem;
  std::filesystem::path ca_file, cert_file, key_file;

  static TestPki make(const std::filesystem::path& dir, std::string_view ca_name = "Brenquist test CA");
  // A server certificate signed by an existing CA (PEM certificate and key files), e.g. the development
  // CA that a build carries in its built-in root set.
  static TestPki signed_by(const std::filesystem::path& dir, const std::filesystem::path& ca_cert_file,
                           const std::filesystem::path& ca_key_file);
};

// A fresh temporary folder removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An HTTPS server on 127.0.0.1 with an ephemeral port. Register handlers on server() before start().
class TlsTestServer {
 public:
  explicit TlsTestServer(const TestPki& pki);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  httplib::SSLServer& server() { return *server_; }
  void start();  // binds and waits until the server accepts connections
  void stop();
  int port() const { return port_; }
  // "https://localhost:<port>"
  std::string origin() const;

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
};

// Sends `request` exactly as given (no normalisation of the target) over TLS to 127.0.0.1:`port`, trusting
// `ca_file`, and reads the answer until the server closes the connection. Add "Connection: close".
struct RawResponse {
  int status = 0;       // 0 when nothing parsable came back
  std::string head;     // status line and headers
  std::string body;
  std::string header(const std::string& name) const;  // first value, case-insensitive; "" when absent
};
RawResponse raw_https_request(int port, const std::filesystem::path& ca_file, const std::string& request);

// Standard Base64 (with "=" padding) back to bytes, to check chunk replies; throws std::invalid_argument
// on a character outside the alphabet.
std::string base64_decode(std::string_view text);

// The resident set size and its peak of this process, in bytes (from /proc/self/status).
std::size_t resident_bytes();
std::size_t peak_resident_bytes();

}  // namespace brenquist::cdn::testing
