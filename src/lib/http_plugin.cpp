/*
 * Runs the page's HTTPS requests in steps: fetch checks a request and parks it under an id, send
 * carries it out on the blocking pool, and read_body hands over the stored response body once.
 * Requests and unread bodies sit in two maps guarded by mutex_, each with a size limit, and draw
 * their ids from one counter. A request stays in its map during the transfer, so that cancel can
 * find it and raise the flag the progress callback polls. The in-flight count makes the destructor
 * wait for the workers.
 */
#include "lib/http_plugin.h"

#include <curl/curl.h>

#include <fstream>

#include "lib/config.h"

namespace brenquist {

namespace {

// A line break in a value would start another header line. The explicit length 3 is needed so that
// the NUL counts as one of the searched characters.
bool clean_header_text(const std::string& s) {
  return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool token(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos))
      return false;
  return true;
}

bool get_id(const json& args, const char* key, std::uint32_t& id) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_number_integer()) return false;
  auto v = args[key].get<std::int64_t>();
  // The range is checked before the cast, which would otherwise turn 4294967296 into id 0.
  if (v < 0 || v > 0xFFFFFFFFll) return false;
  id = static_cast<std::uint32_t>(v);
  return true;
}

// What one transfer collects through the libcurl callbacks. It lives on the worker's stack for the
// length of the transfer and needs no lock; only the cancelled flag is shared with other threads.
struct Transfer {
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string status_text;
  bool too_large = false;
  const std::atomic<bool>* cancelled = nullptr;
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (t->body.size() + size * n > HttpPlugin::kMaxBodyBytes) {
    // Returning less than was offered makes libcurl stop with a write error. The flag lets send
    // tell this case from other failures.
    t->too_large = true;
    return 0;
  }
  t->body.append(data, size * n);
  return size * n;
}

// libcurl passes one header line at a time. The blank line that ends the headers has no colon and
// is skipped, and repeated headers are kept in order.
size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    t->headers.clear();  // a new response (after a 100 Continue)
    auto sp1 = line.find(' ');
    auto sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    // "HTTP/1.1 404 Not Found" has its spaces at 8 and 12, which gives "Not Found". Without a
    // second space the text is empty.
    t->status_text = sp2 == std::string::npos ? "" : line.substr(sp2 + 1);
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    t->headers.emplace_back(line.substr(0, colon), value);
  }
  return size * n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero result makes libcurl abort the transfer.
  return t->cancelled && t->cancelled->load() ? 1 : 0;
}

}  // namespace

// Joins the built-in roots with the first system bundle that opens; the second path is tried only
// when the first cannot be opened.
std::string http_trust_pem(const std::string& builtin_roots) {
  std::string pem = builtin_roots;
  for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
    std::ifstream in(bundle, std::ios::binary);
    if (!in) continue;
    // Without the line break, the last END line and the next BEGIN line would run together.
    if (!pem.empty() && pem.back() != '\n') pem += '\n';
    pem.append(std::istreambuf_iterator<char>(in), {});
    break;
  }
  return pem;
}

// Despite its name, this sends nothing: it validates the arguments, stores the request and replies
// with the id that send expects.
Reply HttpPlugin::fetch(const json& args) {
  const char* cmd = "plugin:http|fetch";
  json config = args.is_object() && args.contains("clientConfig") ? args["clientConfig"] : json();
  if (!config.is_object())
    return Reply::fail(std::string("invalid args `clientConfig` for command `") + cmd + "`: expected a map");
  auto request = std::make_shared<Request>();
  if (!config.contains("url") || !config["url"].is_string())
    return Reply::fail(std::string("invalid args `clientConfig` for command `") + cmd + "`: missing url");
  request->url = config["url"].get<std::string>();
  // The scope is checked before the request is stored, and send later uses this same URL
  // unchanged.
  if (!config::http_scope_allows(request->url))
    return Reply::fail("url not allowed on the configured scope: " + request->url);
  if (config.contains("method") && !config["method"].is_null()) {
    if (!config["method"].is_string() || !token(config["method"].get<std::string>()))
      return Reply::fail("invalid HTTP method");
    request->method = config["method"].get<std::string>();
    // Upper case lets send compare with "HEAD", "POST" and the like, so "post" is handled as
    // "POST".
    for (char& c : request->method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (config.contains("headers") && !config["headers"].is_null()) {
    const json& h = config["headers"];
    auto add = [&](const json& k, const json& v) {
      if (!k.is_string() || !v.is_string()) return false;
      std::string name = k.get<std::string>(), value = v.get<std::string>();
      if (!token(name) || !clean_header_text(value)) return false;
      request->headers.emplace_back(name, value);
      return true;
    };
    bool ok = true;
    if (h.is_array()) {
      // Headers may come as a list of [name, value] pairs or as an object. After the first bad
      // entry the rest are skipped, and the whole request is refused.
      for (const auto& pair : h) ok = ok && pair.is_array() && pair.size() == 2 && add(pair[0], pair[1]);
    } else if (h.is_object()) {
      for (const auto& [k, v] : h.items()) ok = ok && add(k, v);
    } else {
      ok = false;
    }
    if (!ok) return Reply::fail("invalid header: names are tokens and values hold no CR, LF or NUL");
  }
  if (config.contains("data") && !config["data"].is_null()) {
    const json& d = config["data"];
    if (d.is_string()) {
      request->body = d.get<std::string>();
    } else if (d.is_array()) {
      for (const auto& b : d) {
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
          return Reply::fail("invalid request body: expected bytes");
        // Values from 0 to 255 are stored as raw bytes, so the body may hold NULs.
        request->body.push_back(static_cast<char>(b.get<std::int64_t>()));
      }
    } else {
      return Reply::fail("invalid request body: expected bytes");
    }
  }
  // A negative, fractional or non-numeric timeout is ignored and the default stays. Larger values
  // are capped at two minutes: 500000 becomes 120000.
  if (config.contains("connectTimeout") && config["connectTimeout"].is_number_unsigned())
    request->connect_timeout_ms =
        static_cast<long>(std::min<std::uint64_t>(config["connectTimeout"].get<std::uint64_t>(), 120000));
  // The lock is taken only now, so that parsing a large request does not hold up other calls.
  std::lock_guard lock(mutex_);
  if (requests_.size() >= kMaxRequests)
    return Reply::fail("too many pending requests (" + std::to_string(kMaxRequests) + "): send or cancel them first");
  std::uint32_t id = next_id_++;
  requests_[id] = std::move(request);
  return Reply::of(id);
}

// Workers use the plugin's maps, mutex and certificates, so they must all have finished before the
// members go away. closing_ stops send from starting more while the wait releases the lock.
HttpPlugin::~HttpPlugin() {
  std::unique_lock lock(mutex_);
  closing_ = true;
  for (auto& [id, request] : requests_) request->cancelled = true;
  // A cancelled transfer ends at its next progress call (about once a second at the latest).
  idle_.wait(lock, [this] { return in_flight_ == 0; });
}

void HttpPlugin::send(const json& args, HostContext& ctx, ReplyFn done) {
  std::uint32_t id = 0;
  std::shared_ptr<Request> request;
  if (get_id(args, "rid", id)) {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(id);
    if (it != requests_.end() && !it->second->sent && !closing_) {
      request = it->second;
      // Marked under the same lock as the lookup, so an id cannot be sent twice. The count goes up
      // before the task is posted, so the destructor also waits for a task still in the queue.
      request->sent = true;
      ++in_flight_;
    }
  }
  if (!request) {
    done(Reply::fail("invalid or expired request id"));
    return;
  }
  auto shared_done = std::make_shared<ReplyFn>(std::move(done));
  // The task holds its own pointer to the request, which stays valid after cancel has erased the
  // map entry. ctx is held by reference and must outlive the task.
  ctx.blocking->post([this, id, request, shared_done, &ctx] {
    Transfer t;
    t.cancelled = &request->cancelled;
    CURL* h = curl_easy_init();
    Reply reply;
    if (!h) {
      reply = Reply::fail("HTTP request failed: no transfer handle");
    } else {
      // NOCOPY makes libcurl read trust_pem_ in place, so it must not change or go away during the
      // transfer.
      curl_blob blob{trust_pem_.data(), trust_pem_.size(), CURL_BLOB_NOCOPY};
      curl_slist* headers = nullptr;
      // curl_slist_append copies the text, so the temporary string may go.
      for (const auto& [k, v] : request->headers) headers = curl_slist_append(headers, (k + ": " + v).c_str());
      curl_easy_setopt(h, CURLOPT_URL, request->url.c_str());
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
      // A redirect is returned to the page as an ordinary response. Following it here would reach
      // a URL that fetch has not checked against the scope.
      curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
      // Keeps libcurl from using signals for timeouts, which does not suit a process with several
      // threads.
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request->connect_timeout_ms);
      curl_easy_setopt(h, CURLOPT_TIMEOUT, 180L);
      if (!trust_pem_.empty()) curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
      curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
      // Behind a proxy, the CONNECT answer is not the server's: keep it out of the status and headers.
      curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
      curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
      if (request->method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
      } else if (request->method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request->method.c_str());
      }
      // POST and PUT set the body fields even when the body is empty, so a length of zero is sent.
      if (!request->body.empty() || request->method == "POST" || request->method == "PUT") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request->body.data());
        // The explicit size is needed because a body may hold NUL bytes, where measuring it as a C
        // string would stop.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
      }
      CURLcode rc = curl_easy_perform(h);
      long status = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
      curl_slist_free_all(headers);
      curl_easy_cleanup(h);
      // Checked first because a cancelled transfer also ends with a libcurl error, and the page
      // should get the plainer text.
      if (request->cancelled) {
        reply = Reply::fail("request cancelled");
      } else if (t.too_large) {
        reply = Reply::fail("HTTP request failed: the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
      } else if (rc != CURLE_OK) {
        reply = Reply::fail(std::string("HTTP request failed: ") + curl_easy_strerror(rc));
      } else {
        json header_list = json::array();
        // Pairs rather than an object, so that a header received twice keeps both values.
        for (const auto& [k, v] : t.headers) header_list.push_back({k, v});
        std::lock_guard lock(mutex_);
        // The request leaves its map and the body enters the other under one lock. When too many
        // bodies are unread, this one is dropped and the page gets an error.
        requests_.erase(id);
        if (bodies_.size() >= kMaxBodies) {
          reply = Reply::fail("too many unread response bodies (" + std::to_string(kMaxBodies) +
                              "): read or cancel them first");
        } else {
          std::uint32_t body_id = next_id_++;
          bodies_[body_id] = std::move(t.body);
          reply = Reply::of({{"status", status},
                             {"statusText", t.status_text},
                             {"url", request->url},
                             {"headers", header_list},
                             {"rid", body_id}});
        }
      }
    }
    {
      std::lock_guard lock(mutex_);
      // Covers the failed and cancelled outcomes, whose entry may still be there; erasing an
      // absent id does nothing.
      requests_.erase(id);
    }
    ctx.main->post([shared_done, reply = std::move(reply)]() mutable { (*shared_done)(std::move(reply)); });
    // The last touch of the plugin: once the count is down, its destructor may go on.
    std::lock_guard lock(mutex_);
    // Notifying under the lock keeps the destructor inside its wait until the lock is released, so
    // idle_ still exists during the call.
    if (--in_flight_ == 0) idle_.notify_all();
  });
}

Reply HttpPlugin::read_body(const json& args) {
  std::uint32_t id = 0;
  std::string body;
  {
    std::lock_guard lock(mutex_);
    auto it = get_id(args, "rid", id) ? bodies_.find(id) : bodies_.end();
    if (it == bodies_.end()) return Reply::fail("invalid or expired response id");
    // The body is moved out and its entry erased, so a second read of the same id fails. This also
    // frees a place under kMaxBodies.
    body = std::move(it->second);
    bodies_.erase(it);
  }
  json bytes = json::array();
  // Reading as unsigned char keeps byte 0xFF as 255 rather than -1.
  for (unsigned char c : body) bytes.push_back(c);
  return Reply::of(std::move(bytes));
}

Reply HttpPlugin::cancel(const json& args) {
  std::uint32_t id = 0;
  std::lock_guard lock(mutex_);
  auto it = get_id(args, "rid", id) ? requests_.find(id) : requests_.end();
  if (it != requests_.end()) {
    // The flag comes before the erase because a running worker sees only its own pointer to the
    // request. An unsent request is simply forgotten, and an unknown id still gets a success
    // reply.
    it->second->cancelled = true;
    requests_.erase(it);
  }
  return Reply::of();
}

Reply HttpPlugin::cancel_body(const json& args) {
  std::uint32_t id = 0;
  std::lock_guard lock(mutex_);
  // Drops a body the page will not read; an unknown or malformed id is ignored.
  if (get_id(args, "rid", id)) bodies_.erase(id);
  return Reply::of();
}

}  // namespace brenquist
