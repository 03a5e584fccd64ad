// pikafish_ensure_nnue: the network file of an exact size, from the resources, from the application data
// folder, or downloaded there through a ".partial" file with progress events.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "cdn/https_client.h"
#include "lib/durable_file.h"
#include "pikafish/child_process.h"
#include "pikafish/pikafish_module.h"

namespace brenquist::pikafish {

namespace fs = std::filesystem;

namespace {

// One download per target file at a time: a second caller waits and then finds the finished file.
std::shared_ptr<std::mutex> download_lock(const fs::path& final_path) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<std::mutex>> locks;
  std::lock_guard lock(mutex);
  auto& slot = locks[final_path.string()];
  if (!slot) slot = std::make_shared<std::mutex>();
  return slot;
}

std::string fs_error_text(const std::error_code& ec) {
  return ec.category() == std::system_category() || ec.category() == std::generic_category()
             ? os_error_text(ec.value())
             : ec.message();
}

class PartialFile {
 public:
  ~PartialFile() { close(); }
  std::string create(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ < 0 ? os_error_text(errno) : "";
  }
  std::string write(const char* data, std::size_t n) {
    while (n > 0) {
      ssize_t w = ::write(fd_, data, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return os_error_text(errno);
      }
      data += w;
      n -= static_cast<std::size_t>(w);
    }
    return "";
  }
  std::string flush() { return ::fsync(fd_) == 0 ? "" : os_error_text(errno); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace

Reply pikafish_ensure_nnue(const json& args, HostContext& ctx) {
  const std::string url = args.at("url").get<std::string>();
  const std::uint64_t expected = args.at("expectedSize").get<std::uint64_t>();

  // 1. A resource copy of exactly the expected size.
  if (auto bundled = bundled_nnue(ctx.paths, expected)) return Reply::of(bundled->string());

  // 2-3. The application data copy's folder.
  auto app = app_nnue_paths(ctx.paths);
  if (!app.ok()) return Reply::fail(app.error);
  std::error_code ec;
  fs::create_directories(app.dir, ec);
  if (ec) return Reply::fail(fs_error_text(ec));

  auto lock_ptr = download_lock(app.final_path);
  std::lock_guard download(*lock_ptr);

  // 4. Already downloaded.
  if (file_len(app.final_path) == expected) return Reply::of(app.final_path.string());

  // 5. Leftovers of an earlier attempt go.
  fs::remove(app.final_path, ec);
  fs::remove(app.partial_path, ec);

  // 6. The client; only an https URL of an allowed host is fetched.
  auto client = cdn::HttpsClient::make(kNnueTimeoutSeconds);
  if (!client) return Reply::fail(client.error());
  auto checked = cdn::check_download_url(url);
  if (!checked) return Reply::fail("NNUE download request failed: " + checked.error());

  PartialFile part;
  std::string failure;  // a failure of ours that stopped the transfer
  std::uint64_t total = expected, downloaded = 0, last_event = 0;
  bool oversize = false;

  // 7-10. GET, then stream the body into the partial file with progress events.
  auto outcome = client->get(
      checked->url, {},
      [&](long, std::optional<std::uint64_t> length) {
        total = length && *length > expected ? *length : expected;
        if (auto err = part.create(app.partial_path); !err.empty()) {
          failure = "NNUE temp file create failed: " + err;
          return false;
        }
        return true;
      },
      [&](const char* data, std::size_t n) {
        if (auto err = part.write(data, n); !err.empty()) {
          failure = "NNUE temp write failed: " + err;
          return false;
        }
        downloaded += n;
        if (downloaded >= total || downloaded - last_event >= kProgressStep) {
          last_event = downloaded;
          try {
            ctx.events->emit("pikafish:nnue-progress", json{{"bytesWritten", downloaded}, {"total", total}});
          } catch (...) {
          }
        }
        // A body longer than it can be is cut short: it fails the size check whatever follows.
        if (downloaded > total) {
          oversize = true;
          return false;
        }
        return true;
      });

  auto fail = [&](std::string message) {
    part.close();
    std::error_code ignored;
    fs::remove(app.partial_path, ignored);
    return Reply::fail(std::move(message));
  };

  if (!outcome.ok() && !oversize) {
    if (!failure.empty()) return fail(failure);
    switch (outcome.stage) {
      case cdn::GetOutcome::Stage::Status:
        return fail("NNUE download HTTP error: " + cdn::status_text(outcome.status));
      case cdn::GetOutcome::Stage::Body:
        return fail("NNUE download stream error: " + outcome.cause);
      default:
        return fail("NNUE download request failed: " + outcome.cause);
    }
  }
  // 11. Flush and close.
  if (auto err = part.flush(); !err.empty()) return fail("NNUE temp flush failed: " + err);
  part.close();

  // 12. The size check, then the partial file becomes the final one.
  const auto len = file_len(app.partial_path);
  if (len != expected)
    return fail("Downloaded NNUE size " + std::to_string(len.value_or(0)) + " ≠ expected " + std::to_string(expected));
  // The digest the deployment gives for the file, checked before the file takes its name.
  if (auto mismatch = cdn::check_file_digest(app.partial_path, app.final_path.filename().string()); !mismatch.empty())
    return fail("Downloaded NNUE " + mismatch);
  fs::rename(app.partial_path, app.final_path, ec);
  if (ec) return fail("NNUE rename failed: " + fs_error_text(ec));
  durable_file::sync_folder(app.dir);
  return Reply::of(app.final_path.string());
}

}  // namespace brenquist::pikafish
