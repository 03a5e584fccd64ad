/*
 * Checks URLs, headers and file digests, and performs HTTPS GET requests through libcurl with an
 * explicit set of root certificates. A URL is first parsed into a normalised form, and the
 * download check also compares its host with the allow-list. A client is then built from a copy of
 * the configuration, and its get runs one blocking transfer whose callbacks record their findings
 * in a shared struct. After the transfer that record, more than libcurl's own return code, decides
 * which stage the outcome reports. Redirects are reported and not followed.
 */
#include "cdn/https_client.h"

#include <cctype>
#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include <brenquist/deploy_profile.h>

namespace brenquist::cdn {

namespace {

// Guards g_config alone. Readers take a copy through net_config, so no lock is held while the
// settings are in use.
std::mutex g_config_mutex;
std::optional<NetConfig> g_config;  // set by tests; otherwise the shipped configuration

// libcurl's global set-up must be done before its other calls and, in general, not by two threads
// at once, hence the once flag. Both parse_https and HttpsClient::make come through here.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Changes only A to Z, whatever the locale, and leaves bytes above 127 as they are.
std::string lower_ascii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Counts the certificates of a PEM text; fails on a block OpenSSL cannot read.
Expected<int> count_certificates(const std::string& pem) {
  if (pem.empty()) return 0;
  // The BIO reads pem's own memory without copying it, so pem must stay unchanged while the loop
  // runs.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                &BIO_free);
  if (!bio) return Expected<int>::fail("out of memory");
  int count = 0;
  // OpenSSL keeps its errors in a queue per thread. An old entry left there could be taken for a
  // damaged certificate after the loop.
  ERR_clear_error();
  for (;;) {
    X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (!cert) break;
    X509_free(cert);
    ++count;
  }
  unsigned long err = ERR_peek_last_error();
  // The loop ends with "no start line" at the end of the text; anything else is a damaged block.
  if (err != 0 && !(ERR_GET_LIB(err) == ERR_LIB_PEM && ERR_GET_REASON(err) == PEM_R_NO_START_LINE)) {
    char buf[256];
    ERR_error_string_n(err, buf, sizeof buf);
    ERR_clear_error();
    return Expected<int>::fail(std::string("bad certificate in the root set: ") + buf);
  }
  ERR_clear_error();
  return count;
}

// "" when the blob holds at least one certificate and nothing else, else the reason. Parsing a system
// bundle takes tens of milliseconds, so the last blob that passed is remembered.
std::string trust_problem(const std::string& pem) {
  static std::mutex mutex;
  static std::string last_good;
  {
    // The lock is not held during the parse, so two threads may check the same blob at once; that
    // costs time but gives the same answer.
    std::lock_guard lock(mutex);
    if (!pem.empty() && pem == last_good) return {};
  }
  auto count = count_certificates(pem);
  if (!count) return count.error();
  if (*count == 0) return "no root certificates";
  std::lock_guard lock(mutex);
  last_good = pem;
  return {};
}

Expected<std::string> read_file(const std::filesystem::path& path) {
  if (path.empty()) return Expected<std::string>::fail("no system root file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Expected<std::string>::fail("cannot read " + path.string());
  std::ostringstream ss;
  // For an empty file this sets the fail bit on ss and not on in, so the result is an empty string
  // and not an error.
  ss << in.rdbuf();
  if (!in && !in.eof()) return Expected<std::string>::fail("cannot read " + path.string());
  return ss.str();
}

// Frees the handle on each of parse_https's many return paths. It may hold null when memory ran
// out, which the caller checks.
struct UrlHandle {
  CURLU* h = curl_url();
  ~UrlHandle() { curl_url_cleanup(h); }
};

// Takes the host and the normalised URL from the same parse, so the host that gets checked is the
// one in the returned URL. Callers should request that URL and not their original string, which
// another parse might read differently.
Expected<CheckedUrl> parse_https(const std::string& url) {
  global_init();
  UrlHandle u;
  if (!u.h) return Expected<CheckedUrl>::fail("bad url: out of memory");
  // Whitespace and control bytes never belong in a URL; a backslash is read as "/" by browsers but not by
  // libcurl, so a URL with one could name two different hosts: refuse both.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '\\') return Expected<CheckedUrl>::fail("bad url: invalid character");
  // The flag lets schemes unknown to libcurl through the parser, so they get the plain "only
  // https" answer below. A URL without a scheme still fails here, since no default or guessed
  // scheme is asked for.
  CURLUcode rc = curl_url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return Expected<CheckedUrl>::fail(std::string("bad url: ") + curl_url_strerror(rc));
  char* scheme = nullptr;
  rc = curl_url_get(u.h, CURLUPART_SCHEME, &scheme, 0);
  std::string s = scheme ? scheme : "";
  curl_free(scheme);
  if (rc != CURLUE_OK) return Expected<CheckedUrl>::fail(std::string("bad url: ") + curl_url_strerror(rc));
  if (s != "https") return Expected<CheckedUrl>::fail("only https is allowed");
  char* host = nullptr;
  // Punycode gives the ASCII form that the allow-list is compared with: "bücher.example" becomes
  // "xn--bcher-kva.example".
  rc = curl_url_get(u.h, CURLUPART_HOST, &host, CURLU_PUNYCODE);
  if (rc != CURLUE_OK) {
    curl_free(host);
    // An international name that cannot be turned into its ASCII form here can never match the
    // (ASCII) allow-list.
    return Expected<CheckedUrl>::fail(std::string("bad url: host name cannot be converted (") +
                                      curl_url_strerror(rc) + ")");
  }
  std::string h = lower_ascii(host ? host : "");
  curl_free(host);
  if (h.empty()) return Expected<CheckedUrl>::fail("bad url: empty host");
  char* full = nullptr;
  // The same flag as for the host, so the URL to be requested carries the ASCII name that was
  // checked.
  rc = curl_url_get(u.h, CURLUPART_URL, &full, CURLU_PUNYCODE);
  if (rc != CURLUE_OK) {
    curl_free(full);
    return Expected<CheckedUrl>::fail(std::string("bad url: ") + curl_url_strerror(rc));
  }
  CheckedUrl out{full, h};
  curl_free(full);
  return out;
}

}  // namespace

// ----- configuration -----

NetConfig shipped_net_config() {
  NetConfig c;
  for (auto h : deploy::kAllowedHosts) c.allowed_hosts.emplace_back(h);
  for (auto s : deploy::kAllowedHostSuffixes) c.allowed_host_suffixes.emplace_back(s);
  c.builtin_roots_pem = std::string(builtin_roots_pem());
  c.system_roots_file = "/etc/ssl/certs/ca-certificates.crt";
  // The included text supplies the map's entries, from file name to hex digest, which
  // check_file_digest looks up.
  c.file_digests = {
#include "file_digests.inc"
  };
  return c;
}

// Reads the file in pieces of 64 KiB, so its size does not matter for memory. Each digest byte
// becomes two lower-case digits, high half first: 0xAF gives "af".
Expected<std::string> file_sha256_hex(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Expected<std::string>::fail("cannot read " + path.string());
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  if (!md || EVP_DigestInit_ex(md, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(md);
    return Expected<std::string>::fail("SHA-256 is not available");
  }
  std::vector<char> buf(1 << 16);
  while (in) {
    in.read(buf.data(), std::streamsize(buf.size()));
    // The last read usually comes up short and sets the fail bit, yet its bytes count. A file of
    // 100,000 bytes gives 65,536 and then 34,464, so gcount decides and not the stream's state.
    if (in.gcount() > 0) EVP_DigestUpdate(md, buf.data(), std::size_t(in.gcount()));
  }
  // Only reaching the end counts as a full read. A loop ended by a read error leaves eof unset,
  // and the digest of the partial data is thrown away.
  const bool read_ok = in.eof();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(md, digest, &n);
  EVP_MD_CTX_free(md);
  if (!read_ok) return Expected<std::string>::fail("cannot read " + path.string());
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// Returns "" both for a match and for a file name with no recorded digest, so "" does not prove
// that a digest was compared. The comparison is of exact text, so the recorded digests must be in
// lower-case hex.
std::string check_file_digest(const std::filesystem::path& path, const std::string& file_name) {
  const NetConfig c = net_config();
  auto it = c.file_digests.find(file_name);
  if (it == c.file_digests.end()) return "";
  auto actual = file_sha256_hex(path);
  if (!actual) return actual.error();
  if (*actual == it->second) return "";
  return "SHA-256 " + *actual + " ≠ expected " + it->second;
}

// Fills in the shipped configuration on first use, unless a test has set one already. The result
// is a copy: a client that is already built keeps its old settings when the configuration changes.
NetConfig net_config() {
  std::lock_guard lock(g_config_mutex);
  if (!g_config) g_config = shipped_net_config();
  return *g_config;
}

void set_net_config_for_tests(NetConfig config) {
  std::lock_guard lock(g_config_mutex);
  g_config = std::move(config);
}

// Compares exact bytes, so the host must already be in lower case, as parse_https returns it. A
// suffix counts only with a leading dot and something before it: ".example.com" admits
// "a.example.com", but not "example.com" or "badexample.com". An empty suffix in the configuration
// matches nothing.
bool host_allowed(std::string_view host) {
  if (host.empty()) return false;
  const NetConfig c = net_config();
  for (const auto& h : c.allowed_hosts)
    if (host == h) return true;
  for (const auto& s : c.allowed_host_suffixes)
    if (!s.empty() && s.front() == '.' && host.size() > s.size() && ends_with(host, s)) return true;
  return false;
}

// Applies the same parsing and https rule as check_download_url, but does not consult the
// allow-list.
Expected<CheckedUrl> check_https_url(const std::string& url) { return parse_https(url); }

Expected<CheckedUrl> check_download_url(const std::string& url) {
  auto parsed = parse_https(url);
  if (!parsed) return parsed;
  if (!host_allowed(parsed->host)) return Expected<CheckedUrl>::fail("host not allowed: " + parsed->host);
  return parsed;
}

// Returns "" when the header can be sent. Refusing CR and LF in the value keeps it from ending its
// line and starting another header. Tabs pass, and so do bytes from 0x80 up, because the loop
// reads them as unsigned.
std::string header_problem(std::string_view name, std::string_view value) {
  // Together with letters and digits, these are the characters that HTTP allows in a token.
  static constexpr std::string_view kTokenExtra = "!#$%&'*+-.^_`|~";
  if (name.empty()) return "empty header name";
  for (unsigned char c : name) {
    bool token = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 kTokenExtra.find(static_cast<char>(c)) != std::string_view::npos;
    if (!token) return "invalid header name";
  }
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return "invalid header value for " + std::string(name);
  }
  return {};
}

// The phrase comes from this table and not from the response, since HTTP/2 sends none and a server
// may word its own. A code that is not listed gives "", which status_text leaves out: 404 gives
// "HTTP 404 Not Found", 599 just "HTTP 599".
std::string_view reason_phrase(long status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

std::string status_text(long status) {
  std::string out = "HTTP " + std::to_string(status);
  auto phrase = reason_phrase(status);
  if (!phrase.empty()) {
    out += ' ';
    out += phrase;
  }
  return out;
}

// The prefixes apply only to failures before and during the body; a bad status speaks for itself.
// HttpsClient::get leaves cause empty when a callback stops the transfer, so the text is "stopped"
// unless the caller fills in a cause.
std::string GetOutcome::message(std::string_view request_prefix, std::string_view body_prefix) const {
  switch (stage) {
    case Stage::Done: return {};
    case Stage::Request: return std::string(request_prefix) + cause;
    case Stage::Status: return status_text(status);
    case Stage::Body: return std::string(body_prefix) + cause;
    case Stage::Stopped: return cause.empty() ? "stopped" : cause;
  }
  return cause;
}

// ----- the client -----

struct HttpsClient::Impl {
  std::string trust;  // PEM blob handed to libcurl
  bool system_roots = false;
  long timeout_seconds = 20;
  long connect_timeout_seconds = 15;
  std::vector<std::string> resolve;
};

// These members are defined here because unique_ptr needs the complete Impl to destroy it. A
// client that has been moved from holds no Impl, so it may only be destroyed or assigned to.
HttpsClient::HttpsClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpsClient::HttpsClient(HttpsClient&&) noexcept = default;
HttpsClient& HttpsClient::operator=(HttpsClient&&) noexcept = default;
HttpsClient::~HttpsClient() = default;

bool HttpsClient::uses_system_roots() const { return impl_->system_roots; }

// Tries the built-in roots joined with the system file first, then the built-in roots alone. A
// missing, unreadable or damaged system file therefore does not prevent a client, and
// uses_system_roots tells which attempt won. If both fail, only the second reason is reported.
Expected<HttpsClient> HttpsClient::make(long timeout_seconds) {
  global_init();
  const NetConfig c = net_config();
  auto build = [&](bool with_system) -> Expected<HttpsClient> {
    auto impl = std::make_unique<Impl>();
    impl->timeout_seconds = timeout_seconds;
    impl->connect_timeout_seconds = c.connect_timeout_seconds;
    impl->resolve = c.resolve;
    impl->trust = c.builtin_roots_pem;
    if (with_system) {
      auto system = read_file(c.system_roots_file);
      if (!system) return Expected<HttpsClient>::fail(system.error());
      // Without a line break, the END line of the last built-in certificate would run into the
      // BEGIN line of the first system one, and the PEM reader needs each on its own line.
      if (!impl->trust.empty() && impl->trust.back() != '\n') impl->trust += '\n';
      impl->trust += *system;
      impl->system_roots = true;
    }
    if (auto problem = trust_problem(impl->trust); !problem.empty()) return Expected<HttpsClient>::fail(problem);
    return HttpsClient(std::move(impl));
  };
  auto first = build(true);
  if (first) return first;
  auto second = build(false);
  if (second) return second;
  return Expected<HttpsClient>::fail("HTTP client: " + second.error());
}

namespace {

// The state of one transfer, shared by on_header, on_body and get. It lives on get's stack and
// points at get's arguments, which works because the transfer finishes before get returns.
struct Transfer {
  const ResponseFn* on_response = nullptr;
  const ChunkFn* on_chunk = nullptr;
  CURL* curl = nullptr;
  bool headers_done = false;
  bool bad_status = false;
  bool stopped = false;
  long status = 0;
  std::uint64_t received = 0;
  std::string location;  // the Location header of the current header block
};

// "Location: <target>" (any case), trimmed; nullopt for another header.
std::optional<std::string> location_header(std::string_view line) {
  constexpr std::string_view kName = "location:";
  if (line.size() < kName.size()) return std::nullopt;
  for (size_t i = 0; i < kName.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return std::nullopt;
  std::string_view value = line.substr(kName.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
  return std::string(value);
}

// The absolute URL a redirect names, resolved against the request's URL ("" when it cannot be).
std::string resolve_redirect(const std::string& base, const std::string& target) {
  CURLU* u = curl_url();
  if (!u) return "";
  std::string out;
  char* text = nullptr;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
    out = text;
  }
  curl_free(text);
  curl_url_cleanup(u);
  return out;
}

// libcurl calls this once for each header line. Returning anything but n aborts the transfer with
// a general write error, so the reason is first noted in bad_status or stopped for get to read.
size_t on_header(char* data, size_t size, size_t nitems, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * nitems;
  std::string_view line(data, n);
  // Clearing here keeps a Location from an interim response out of the final one's result.
  if (line.rfind("HTTP/", 0) == 0) t->location.clear();  // a new header block
  if (auto target = location_header(line)) t->location = std::move(*target);
  // The end of the final header block; trailers after a chunked body end in a blank line too.
  if ((line == "\r\n" || line == "\n") && !t->headers_done) {
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200) return n;  // an interim response; the final one follows
    t->status = code;
    t->headers_done = true;
    if (code < 200 || code > 299) {
      t->bad_status = true;
      return 0;  // stop: no body is read for a failed status
    }
    if (t->on_response && *t->on_response) {
      curl_off_t length = -1;
      curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      std::optional<std::uint64_t> len;
      // libcurl reports -1 when the server announced no length; the callback then gets nullopt and
      // not a huge unsigned number.
      if (length >= 0) len = static_cast<std::uint64_t>(length);
      if (!(*t->on_response)(code, len)) {
        t->stopped = true;
        return 0;
      }
    }
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t nmemb, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * nmemb;
  if (!t->headers_done) {
    // A body without a final header block (cannot happen over HTTP/1.1 or 2); treat it as the start.
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    t->status = code;
    t->headers_done = true;
  }
  if (n == 0) return 0;
  // A chunk that the callback refuses is not added to received, which counts accepted bytes only.
  if (t->on_chunk && *t->on_chunk && !(*t->on_chunk)(data, n)) {
    t->stopped = true;
    return 0;
  }
  t->received += n;
  return n;
}

}  // namespace

// Runs one GET and blocks until it ends, calling on_response at most once and then on_chunk for
// each piece of the body. The outcome starts at the Request stage, so the early returns during
// set-up need only fill in cause.
GetOutcome HttpsClient::get(const std::string& url, const Headers& headers, const ResponseFn& on_response,
                            const ChunkFn& on_chunk) {
  GetOutcome out;
  out.stage = GetOutcome::Stage::Request;

  curl_slist* header_list = nullptr;
  auto free_headers = [&] { curl_slist_free_all(header_list); };
  for (const auto& [name, value] : headers) {
    if (name.empty()) continue;
    if (auto problem = header_problem(name, value); !problem.empty()) {
      free_headers();
      out.cause = problem;
      return out;
    }
    std::string line = value.empty() ? name + ";" : name + ": " + value;  // "Name;" sends an empty value
    // The append copies the text, so line may go out of scope. On failure it returns null and
    // leaves the old list intact, which is why the result goes to next first and header_list can
    // still be freed.
    curl_slist* next = curl_slist_append(header_list, line.c_str());
    if (!next) {
      free_headers();
      out.cause = "out of memory";
      return out;
    }
    header_list = next;
  }
  curl_slist* resolve_list = nullptr;
  for (const auto& r : impl_->resolve) resolve_list = curl_slist_append(resolve_list, r.c_str());

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    free_headers();
    curl_slist_free_all(resolve_list);
    out.cause = "out of memory";
    return out;
  }
  Transfer t;
  t.on_response = &on_response;
  t.on_chunk = &on_chunk;
  t.curl = curl.get();
  char error_buffer[CURL_ERROR_SIZE] = {0};

  curl_blob blob{};
  blob.data = impl_->trust.data();
  blob.len = impl_->trust.size();
  // libcurl uses the trust text in place, so it must not change or go away during the transfer;
  // impl_ owns it for the client's lifetime.
  blob.flags = CURL_BLOB_NOCOPY;

  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // A redirect ends the transfer as a failed status with redirect_url filled in, so the new
  // address is left for the caller to decide on.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
  // several threads are running.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, impl_->connect_timeout_seconds);
  // This limit covers the whole transfer, connecting included: with 20 s in total, a connection
  // that took 15 s leaves 5 s for the rest.
  curl_easy_setopt(h, CURLOPT_TIMEOUT, impl_->timeout_seconds);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to name the requested host; a valid chain alone is not
  // enough.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // Trust is exactly the blob: no compiled-in CA file or folder of libcurl's.
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Brenquist");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list);
  if (resolve_list) curl_easy_setopt(h, CURLOPT_RESOLVE, resolve_list);
  // Through a proxy, the tunnel's own "200 Connection established" is not the server's answer.
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);

  CURLcode rc = curl_easy_perform(h);
  free_headers();
  curl_slist_free_all(resolve_list);

  out.status = t.status;
  out.received = t.received;
  // The flags are read before rc, because a transfer ended by a callback also comes back as an
  // error from libcurl and would otherwise be reported as a network failure.
  if (t.bad_status) {
    out.stage = GetOutcome::Stage::Status;
    if (out.status >= 300 && out.status < 400 && !t.location.empty())
      out.redirect_url = resolve_redirect(url, t.location);
    return out;
  }
  if (t.stopped) {
    out.stage = GetOutcome::Stage::Stopped;
    return out;
  }
  if (rc == CURLE_OK) {
    out.stage = GetOutcome::Stage::Done;
    return out;
  }
  // The buffer usually says more than the general text for the code, but libcurl may leave it
  // empty.
  out.cause = error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(rc));
  // A timeout while connecting is reported as Request, and the same timeout in the middle of the
  // body as Body.
  out.stage = t.headers_done ? GetOutcome::Stage::Body : GetOutcome::Stage::Request;
  return out;
}

}  // namespace brenquist::cdn
