// The host's HTTPS client factory, the download allow-list and the URL check.
//
// Every download of the host goes through a client made here: content bodies (http_get_bytes, 20 s), the
// recognition models and the engine's network file (180 s, streamed to a partial file).
//
//   Trust     one PEM blob: the built-in root set of this build (the development CA of the local profile
//             and the profile's own root files) followed by the system bundle; the built-in set alone when
//             the system file cannot be read or parsed.
//   Time-outs 15 s to connect; the whole request (connect, send, status and body) within the client's
//             overall time-out.
//   Safety    https only (for the request and any redirect; redirects are never followed), header names
//             and values with CR, LF, NUL or other control bytes refused before anything is sent; nothing
//             here logs a request header.
//
// Typical use (a streamed download with progress):
//
//   auto made = cdn::https_client(180);
//   if (!made) return Reply::fail(made.error());             // "HTTP client: …"
//   std::ofstream part(path_part, std::ios::binary);
//   auto out = made->get(url, {},
//       [&](long /*status*/, std::optional<std::uint64_t> length) { total = length; return true; },
//       [&](const char* data, std::size_t n) { part.write(data, n); written += n; report(written); return bool(part); });
//   if (!out.ok()) return Reply::fail(out.message("download failed: ", "download body failed: "));
//
// Tests: a test executable hands its own configuration with `set_net_config_for_tests` (allow-list, an
// extra CA as the built-in set, a system bundle path, resolve overrides to 127.0.0.1). Nothing in a
// shipped build reads an environment variable that widens trust or the allow-list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenquist::cdn {

// A value or an error text.
template <class T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Expected fail(std::string error) {
    Expected e;
    e.error_ = std::move(error);
    return e;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  T& operator*() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  Expected() = default;
  std::optional<T> value_;
  std::string error_;
};

// The process-wide network configuration.
struct NetConfig {
  std::vector<std::string> allowed_hosts;          // exact host names, lower case
  std::vector<std::string> allowed_host_suffixes;  // each with its leading dot: subdomains only
  std::string builtin_roots_pem;                   // the built-in root set (PEM)
  std::filesystem::path system_roots_file;         // the system bundle ("" = none)
  std::vector<std::string> resolve;                // "host:port:address" overrides (tests only)
  long connect_timeout_seconds = 15;
  // SHA-256 (64 lower-case hex digits) of downloaded files, by file name, as the deployment profile gives
  // them; a download of a file named here is checked before it takes its final name.
  std::map<std::string, std::string> file_digests;
};

// The configuration compiled into this build: the profile's allow-list, the built-in root set and the
// system bundle /etc/ssl/certs/ca-certificates.crt.
NetConfig shipped_net_config();
// The configuration in force (the shipped one unless a test replaced it).
NetConfig net_config();
// Replaces the configuration for the rest of the process. Test executables only.
void set_net_config_for_tests(NetConfig config);

// The SHA-256 of a file's content, as 64 lower-case hex digits; an error text when it cannot be read.
Expected<std::string> file_sha256_hex(const std::filesystem::path& path);

// Checks a downloaded file against the digest the configuration gives for `file_name`: "" when it
// matches or when no digest is given, else "SHA-256 <actual> ≠ expected <expected>" (or the read error).
std::string check_file_digest(const std::filesystem::path& path, const std::string& file_name);

// True when `host` (lower case, ASCII/punycode, as the URL parser gives it) equals an allowed host byte
// for byte or ends with an allowed suffix; false for the empty string.
bool host_allowed(std::string_view host);

// A URL that passed `check_download_url`.
struct CheckedUrl {
  std::string url;   // the URL as the parser normalised it; send this one
  std::string host;  // lower case, punycode
};

// Parses the URL, requires the scheme "https" and a host on the allow-list. Errors, in this order:
// "bad url: <reason>", "only https is allowed", "host not allowed: <host>".
Expected<CheckedUrl> check_download_url(const std::string& url);

// Only the https scheme and a parsable URL (no allow-list), for callers whose URLs the host made itself.
Expected<CheckedUrl> check_https_url(const std::string& url);

// "" when HTTP accepts the header pair, else the reason (which never quotes the value).
std::string header_problem(std::string_view name, std::string_view value);

// The standard reason phrase of a status ("Not Found"), "" for an unknown one.
std::string_view reason_phrase(long status);
// "HTTP 404 Not Found" (or "HTTP 599" when the status has no standard phrase).
std::string status_text(long status);

using Headers = std::vector<std::pair<std::string, std::string>>;

// Called once when a 2xx status and its headers arrived, with the Content-Length when the server sent
// one. Return false to stop the transfer.
using ResponseFn = std::function<bool(long status, std::optional<std::uint64_t> content_length)>;
// Called for every piece of the body as it arrives. Return false to stop the transfer.
using ChunkFn = std::function<bool(const char* data, std::size_t size)>;

struct GetOutcome {
  enum class Stage {
    Done,     // a 2xx status and the whole body
    Request,  // failed before a status was read (bad header, name resolution, connect, TLS, time-out)
    Status,   // a status outside 200-299 (no body was read; redirects land here too)
    Body,     // failed while the body arrived (cut off, time-out)
    Stopped,  // a callback returned false
  };
  Stage stage = Stage::Request;
  long status = 0;      // 0 when no status was read
  std::string cause;    // libcurl's description for Request and Body
  std::uint64_t received = 0;  // body bytes handed to the chunk callback
  std::string redirect_url;    // for a 3xx status with a Location: the absolute target (never followed here)

  bool ok() const { return stage == Stage::Done; }
  // The message of a failure: request_prefix + cause, status_text(status), body_prefix + cause, or
  // "stopped" for Stopped.
  std::string message(std::string_view request_prefix, std::string_view body_prefix) const;
};

class HttpsClient {
 public:
  // Builds a client whose whole request must finish within `timeout_seconds`, with the 15 s connect
  // time-out, trusting the built-in set plus the system bundle; a second build without the system bundle
  // when the first fails; "HTTP client: <cause>" when the second fails too.
  static Expected<HttpsClient> make(long timeout_seconds);

  HttpsClient(HttpsClient&&) noexcept;
  HttpsClient& operator=(HttpsClient&&) noexcept;
  ~HttpsClient();

  // A GET of `url` (give it an https URL; anything else fails at the Request stage). Header pairs with
  // an empty name are left out; a pair HTTP does not accept fails the Request stage before any
  // connection. Redirects are not followed. Blocking; one call at a time per client.
  GetOutcome get(const std::string& url, const Headers& headers, const ResponseFn& on_response,
                 const ChunkFn& on_chunk);

  // True when the system bundle is part of this client's trust (false after the fallback build).
  bool uses_system_roots() const;

 private:
  struct Impl;
  explicit HttpsClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The client factory: a client whose whole request must finish within `timeout_seconds` (20 for content,
// 180 for the models and the engine's network file), or "HTTP client: <cause>". Same as HttpsClient::make.
inline Expected<HttpsClient> https_client(long timeout_seconds) { return HttpsClient::make(timeout_seconds); }

// The built-in root set of this build (PEM; may be empty).
std::string_view builtin_roots_pem();

}  // namespace brenquist::cdn
