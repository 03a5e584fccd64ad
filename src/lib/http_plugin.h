// The HTTP plugin: requests from the page to https URLs in the HTTP scope, through libcurl.
// A request is made in steps: fetch (gives a request id), fetch_send (performs it on the blocking pool;
// gives the status, headers and a body id), fetch_read_body (gives the body's bytes once), and the two
// cancels. Redirects are not followed (a 3xx is the response); only https URLs in scope are fetched.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "lib/host_api.h"

namespace brenquist {

class HttpPlugin {
 public:
  using ReplyFn = std::function<void(Reply)>;

  // `trust_pem`: the root certificates requests trust (built-in set plus the system bundle).
  explicit HttpPlugin(std::string trust_pem) : trust_pem_(std::move(trust_pem)) {}
  // Cancels the requests under way and waits until their transfers have ended, so no transfer outlives
  // the plugin (and the shell that owns it).
  ~HttpPlugin();
  HttpPlugin(const HttpPlugin&) = delete;
  HttpPlugin& operator=(const HttpPlugin&) = delete;

  Reply fetch(const json& args);
  // Performs the request on ctx.blocking; `done` is called on the main thread.
  void send(const json& args, HostContext& ctx, ReplyFn done);
  Reply read_body(const json& args);
  Reply cancel(const json& args);
  Reply cancel_body(const json& args);

  static constexpr std::size_t kMaxBodyBytes = 64u << 20;
  // Requests made and not yet finished, and response bodies not yet read, are held at most this often.
  static constexpr std::size_t kMaxRequests = 64;
  static constexpr std::size_t kMaxBodies = 16;

  struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    long connect_timeout_ms = 15000;
    std::atomic<bool> cancelled{false};
    bool sent = false;  // guarded by the plugin's mutex
  };

 private:
  std::string trust_pem_;
  std::mutex mutex_;
  std::condition_variable idle_;
  int in_flight_ = 0;     // transfers running on the blocking pool
  bool closing_ = false;  // the plugin is going away: nothing new is sent
  std::uint32_t next_id_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Request>> requests_;
  std::map<std::uint32_t, std::string> bodies_;
};

// The trust for the HTTP plugin: the built-in roots followed by the system bundle when it can be read.
std::string http_trust_pem(const std::string& builtin_roots);

}  // namespace brenquist
