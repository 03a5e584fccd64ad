// The data server: serves the content folder over HTTPS at the fixed paths the application asks for.
//
//   GET and HEAD only (405 for other methods); 404 for anything that is not a file of the content folder
//   at one of the known paths; the query string is ignored; bodies stream from disk with Content-Length;
//   cross-origin reads allowed for the configured origins only. Nothing outside the content folder is
//   ever served: dot segments, encoded slashes or backslashes, NUL bytes and symbolic links that lead out
//   are refused.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brenquist::server {

struct ServerConfig {
  std::string listen_address = "127.0.0.1";
  int port = 8443;  // 0 = any free port
  std::filesystem::path content_dir;
  std::filesystem::path certificate_file;
  std::filesystem::path key_file;
  std::vector<std::string> allowed_origins;
};

// Reads a configuration file (JSON: listenAddress, port, contentDir, certificateFile, keyFile,
// allowedOrigins); relative paths are taken from the file's own folder. Throws std::runtime_error with a
// readable message on a missing or malformed file.
ServerConfig load_config(const std::filesystem::path& file);

// The relative file path under the content folder for a decoded request path, or nothing when the path is
// not one the server answers (wrong shape, dot segments, backslashes, NUL, ...).
std::optional<std::filesystem::path> content_path_for(const std::string& path);

class DataServer {
 public:
  explicit DataServer(ServerConfig config);
  ~DataServer();
  DataServer(const DataServer&) = delete;
  DataServer& operator=(const DataServer&) = delete;

  // Binds the listening socket; returns the port (useful with port 0). Throws on failure.
  int bind();
  // Serves until stop() (blocking).
  void serve();
  // Binds and serves on a thread of its own; returns the port.
  int start_background();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brenquist::server
