/*
 * Loads the JSON configuration and serves a fixed set of file shapes from one folder over TLS. A
 * request first meets the pre-routing handler, which checks the method and the raw target;
 * serve_file then maps the decoded path through content_path_for, resolves links, checks that the
 * result is still under the root and streams it from an open descriptor. Refusals go through
 * not_found, so a bad path and a missing file look alike to the client. bind must come before
 * serve; start_background does both, and stop ends the loop and joins its thread.
 */
#include "data_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace brenquist::server {

namespace fs = std::filesystem;

ServerConfig load_config(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the configuration " + file.string());
  nlohmann::json j;
  try {
    in >> j;
  } catch (const std::exception& e) {
    throw std::runtime_error("configuration " + file.string() + ": " + e.what());
  }
  // Made absolute first, so that a bare file name still has a parent folder. With
  // /srv/conf/server.json, "../content" becomes /srv/conf/../content; the dots stay until Impl
  // takes the canonical path.
  const fs::path base = fs::absolute(file).parent_path();
  auto path_of = [&](const char* key) -> fs::path {
    if (!j.contains(key) || !j[key].is_string()) throw std::runtime_error(std::string("configuration: missing ") + key);
    fs::path p = j[key].get<std::string>();
    return p.is_absolute() ? p : base / p;
  };
  ServerConfig c;
  // Only JSON errors, such as a port given as text, are reworded below; the runtime_error of
  // path_of passes through with its own message.
  try {
    c.listen_address = j.value("listenAddress", c.listen_address);
    c.port = j.value("port", c.port);
    c.content_dir = path_of("contentDir");
    c.certificate_file = path_of("certificateFile");
    c.key_file = path_of("keyFile");
    c.allowed_origins = j.value("allowedOrigins", std::vector<std::string>{});
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("configuration: ") + e.what());
  }
  if (c.port < 0 || c.port > 65535) throw std::runtime_error("configuration: port out of range");
  return c;
}

namespace {

// The expression is built once, on first use, and then shared by all requests. It has to match the
// whole path: /data/quat-trung-bi/quyen-5-6/cuc-123.enc fits the first form with two folders,
// while three folders before the item fit only the voded form.
const std::regex& path_pattern() {
  // One segment of a folder name: letters, digits, "-" and "_", never starting with a dot.
  static const std::string seg = "[A-Za-z0-9][A-Za-z0-9_-]*";
  static const std::string locale = "[A-Za-z]{2,3}(?:-[A-Za-z0-9]{2,8})?";
  static const std::string item = "(?:cuc-[0-9]{2,}|bai-[0-9]{3,})";
  static const std::string hash = "[A-Za-z0-9_-]+";
  static const std::regex re(
      "^/(?:"
      "data/(?:" + seg + "/){1,2}" + item + "\\.enc"                           // book game
      "|data/(?:" + seg + "/){1,2}comments\\." + locale + "\\.enc"              // comment set
      "|data/voded/" + seg + "/s[0-9]{2,}/bai-[0-9]{3,}\\.enc"                  // opening game
      "|tts/(?:" + seg + "/){1,2}" + locale + "/" + item + "/" + hash + "\\.wav"  // spoken comment
      "|tts/ui/" + locale + "/" + hash + "\\.wav"                               // interface line
      "|pikafish/desktop/pikafish\\.nnue"                                       // engine network file
      "|xiangqi-recognition/(?:4_v6-0301|nano_v3-0319)\\.onnx"                  // recognition models
      ")$");
  return re;
}

// Refuses request targets whose raw form hides a separator, a NUL or a dot segment.
bool raw_target_acceptable(const std::string& target) {
  // The query is cut off first, so an encoded slash after "?" does no harm to a request. The raw
  // target is needed because in the decoded path "%2f" can no longer be told from a real slash.
  std::string path = target.substr(0, target.find_first_of("?#"));
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* bad : {"%2f", "%5c", "%00", "%2e", "\\"})
    if (lower.find(bad) != std::string::npos) return false;
  return path.find('\0') == std::string::npos;
}

std::string content_type_of(const fs::path& p) {
  auto ext = p.extension().string();
  if (ext == ".wav") return "audio/wav";
  return "application/octet-stream";
}

// True when `inner` lies inside `outer` (both canonical).
bool inside(const fs::path& outer, const fs::path& inner) {
  // Compares whole components, not characters: /srv/content-old is not inside /srv/content. The
  // last return also refuses the outer folder itself.
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *o != *i) return false;
  return i != inner.end();
}

}  // namespace

// The cheap checks run before the regular expression, which therefore sees at most 512 bytes of
// printable ASCII without spaces or backslashes.
std::optional<fs::path> content_path_for(const std::string& path) {
  if (path.size() > 512) return std::nullopt;
  for (unsigned char c : path)
    if (c < 0x21 || c == 0x7f || c == '\\' || c >= 0x80) return std::nullopt;
  if (!std::regex_match(path, path_pattern())) return std::nullopt;
  // The leading slash must go: joining an absolute path to the root would replace the root instead
  // of extending it.
  fs::path rel = fs::path(path.substr(1));
  for (const auto& part : rel)
    if (part == "." || part == ".." || part.empty()) return std::nullopt;
  return rel;
}

// The order of the members matters: config is built before server, whose constructor reads the
// certificate and key paths from it.
struct DataServer::Impl {
  ServerConfig config;
  fs::path root;  // canonical content folder
  httplib::SSLServer server;
  std::thread thread;
  int port = 0;

  explicit Impl(ServerConfig c)
      : config(std::move(c)), server(config.certificate_file.c_str(), config.key_file.c_str()) {
    if (!server.is_valid())
      throw std::runtime_error("cannot set up TLS with " + config.certificate_file.string() + " and " +
                               config.key_file.string());
    std::error_code ec;
    // The root is resolved once here because inside compares it with resolved file paths; a link
    // in the root's own path would otherwise make every file seem to lie outside.
    root = fs::canonical(config.content_dir, ec);
    if (ec || !fs::is_directory(root))
      throw std::runtime_error("content folder not found: " + config.content_dir.string());
    install();
  }

  void cors(const httplib::Request& req, httplib::Response& res) const {
    const std::string origin = req.get_header_value("Origin");
    // not_found calls this and the error handler calls it again for the same response; the
    // has_header test keeps the headers from being added twice.
    if (origin.empty() || res.has_header("Access-Control-Allow-Origin")) return;
    if (std::find(config.allowed_origins.begin(), config.allowed_origins.end(), origin) ==
        config.allowed_origins.end())
      return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
  }

  void not_found(const httplib::Request& req, httplib::Response& res) const {
    res.status = 404;
    res.set_content("Not Found\n", "text/plain");
    cors(req, res);
  }

  void serve_file(const httplib::Request& req, httplib::Response& res) const {
    auto rel = content_path_for(req.path);
    if (!rel) return not_found(req, res);
    std::error_code ec;
    const fs::path real = fs::canonical(root / *rel, ec);  // follows links; fails when missing
    if (ec || !inside(root, real)) return not_found(req, res);
    // The path is already resolved, so O_NOFOLLOW matters only if its last part was replaced by a
    // link in the meantime; the open then fails and gives a 404.
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return not_found(req, res);
    // Type and size are asked of the open descriptor, not of the path, so they describe the very
    // file that is sent. A folder can be opened read-only too and is turned away here.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return not_found(req, res);
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    res.status = 200;
    cors(req, res);
    if (size == 0) {  // a provider of no bytes would go out without its Content-Length
      ::close(fd);
      res.set_content("", content_type_of(real));
      return;
    }
    // From here the descriptor belongs to the response: the last callback closes it whether or not
    // the transfer succeeded. The provider is called again with a growing offset until size bytes
    // are out, so 150000 bytes go as 65536, 65536 and 18928 when each read and write is complete.
    res.set_content_provider(
        size, content_type_of(real),
        [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          char buf[64 * 1024];
          const std::size_t n = std::min(length, sizeof buf);
          const ssize_t got = ::pread(fd, buf, n, static_cast<off_t>(offset));
          if (got <= 0) return false;  // the file shrank or failed: drop the connection
          return sink.write(buf, static_cast<std::size_t>(got));
        },
        [fd](bool) { ::close(fd); });
  }

  void install() {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.method != "GET" && req.method != "HEAD") {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("Method Not Allowed\n", "text/plain");
        cors(req, res);
        return httplib::Server::HandlerResponse::Handled;
      }
      if (!raw_target_acceptable(req.target)) {
        not_found(req, res);
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Matches every path, leaving the choice between file and 404 to serve_file. The library sends
    // HEAD requests to the GET handlers as well.
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serve_file(req, res); });
    server.set_error_handler([this](const httplib::Request& req, httplib::Response& res) { cors(req, res); });
    server.set_tcp_nodelay(true);  // headers and body go out at once, without waiting for an ACK
    server.set_keep_alive_max_count(100);
    server.set_read_timeout(15, 0);
    server.set_write_timeout(30, 0);
  }
};

DataServer::DataServer(ServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

DataServer::~DataServer() { stop(); }

int DataServer::bind() {
  const auto& c = impl_->config;
  if (c.port == 0) {
    impl_->port = impl_->server.bind_to_any_port(c.listen_address);
  } else {
    impl_->port = impl_->server.bind_to_port(c.listen_address, c.port) ? c.port : -1;
  }
  if (impl_->port <= 0)
    throw std::runtime_error("cannot listen on " + c.listen_address + ":" + std::to_string(c.port));
  return impl_->port;
}

void DataServer::serve() { impl_->server.listen_after_bind(); }

int DataServer::start_background() {
  int port = bind();
  // bind has already run on the caller's thread, so its exception reaches the caller. The loop
  // below waits up to 1000 times 2 ms, about two seconds, for the server to report that it is
  // running.
  impl_->thread = std::thread([this] { serve(); });
  for (int i = 0; i < 1000 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return port;
}

void DataServer::stop() {
  impl_->server.stop();
  // The join must follow the stop, which lets serve return. A repeated call, such as the
  // destructor's after an explicit stop, finds nothing left to join.
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace brenquist::server
