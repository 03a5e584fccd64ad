#include "recognition/models.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "cdn/https_client.h"
#include "lib/durable_file.h"

namespace brenquist::recognition {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxModelRedirects = 5;

std::optional<uint64_t> file_length(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  auto n = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  return uint64_t(n);
}

std::vector<fs::path> resource_candidates(const HostPaths& paths, const std::string& name) {
  if (paths.resource_dir.empty()) return {};
  return {paths.resource_dir / name, paths.resource_dir / "resources" / name,
          paths.resource_dir / "_up_" / "resources" / name};
}

}  // namespace

Outcome<ModelPaths> model_paths(const HostPaths& paths, const std::string& name) {
  if (paths.app_data_dir.empty()) return fail("no application data folder");
  fs::path dir = paths.app_data_dir / "xiangqi-recognition";
  return ModelPaths{dir / name, dir / (name + ".partial")};
}

std::optional<fs::path> bundled_model(const HostPaths& paths, const std::string& name, uint64_t size) {
  for (const auto& c : resource_candidates(paths, name))
    if (file_length(c) == size) return c;
  return std::nullopt;
}

bool model_ready(const HostPaths& paths, const std::string& name, uint64_t size) {
  if (bundled_model(paths, name, size)) return true;
  auto mp = model_paths(paths, name);
  return mp && file_length(mp->final_path) == size;
}

bool is_provisioned_model_path(const HostPaths& paths, const std::string& name, const std::string& path) {
  fs::path p = fs::path(path).lexically_normal();
  if (!p.is_absolute()) return false;
  if (auto mp = model_paths(paths, name); mp && p == mp->final_path.lexically_normal()) return true;
  for (const auto& c : resource_candidates(paths, name))
    if (p == c.lexically_normal()) return true;
  return false;
}

bool models_cached(const HostPaths& paths, uint64_t pose_size, uint64_t layout_size) {
  return model_ready(paths, kPoseModelFile, pose_size) && model_ready(paths, kLayoutModelFile, layout_size);
}

Status download_one(const DownloadRequest& req, EventSink* events) {
  if (file_length(req.final_path) == req.expected_size) return done();
  std::error_code ec;
  fs::create_directories(req.final_path.parent_path(), ec);
  if (ec) return fail(ec.message());
  fs::path partial = req.final_path;
  partial.replace_extension("onnx.partial");
  // A final file of a wrong size is gone from here on.
  fs::remove(req.final_path, ec);
  fs::remove(partial, ec);

  auto client = cdn::HttpsClient::make(kModelTimeoutSeconds);
  if (!client) return fail(client.error());

  std::ofstream out;
  std::string file_error;
  uint64_t written = 0;
  auto on_response = [&](long, std::optional<uint64_t>) {
    out.open(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
      file_error = std::system_category().message(errno) + " (os error " + std::to_string(errno) + ")";
      return false;
    }
    return true;
  };
  auto on_chunk = [&](const char* data, size_t n) {
    // A body longer than the model's size is not the model: stop before writing past it.
    if (written + n > req.expected_size) {
      file_error = "Downloaded " + req.label + " is larger than " + std::to_string(req.expected_size) + " bytes";
      return false;
    }
    out.write(data, std::streamsize(n));
    if (!out) {
      file_error = "write to " + partial.string() + " failed";
      return false;
    }
    written += n;
    if (events) {
      json payload = json::object();
      payload["bytesWritten"] = req.offset + written;
      payload["total"] = req.total;
      payload["file"] = req.label;
      try {
        events->emit("recognition:model-progress", payload);
      } catch (...) {  // a failed emit is ignored
      }
    }
    return true;
  };
  // Model URLs pass the same check as every download: https and a host on the allow-list. A model hub
  // usually answers with a redirect to its storage host: a redirect is followed only to a URL that passes
  // the same check, hop by hop, at most kMaxModelRedirects times.
  auto attempt = [&](const std::string& url) -> cdn::GetOutcome {
    std::string next = url;
    for (int hop = 0;; ++hop) {
      auto checked = cdn::check_download_url(next);
      if (!checked) {
        cdn::GetOutcome refused;
        refused.stage = cdn::GetOutcome::Stage::Request;
        refused.cause = hop == 0 ? checked.error() : "redirect refused: " + checked.error();
        return refused;
      }
      written = 0;
      cdn::GetOutcome got = client->get(checked->url, {}, on_response, on_chunk);
      if (got.stage != cdn::GetOutcome::Stage::Status || got.redirect_url.empty()) return got;
      if (hop == kMaxModelRedirects) {
        got.stage = cdn::GetOutcome::Stage::Request;
        got.cause = "too many redirects";
        return got;
      }
      next = got.redirect_url;
    }
  };

  using Stage = cdn::GetOutcome::Stage;
  cdn::GetOutcome got = attempt(req.url);
  if (got.stage == Stage::Request || got.stage == Stage::Status) {
    got = attempt(req.fallback_url);
    if (got.stage == Stage::Request) return fail("model download failed: " + got.cause);
    if (got.stage == Stage::Status) return fail("model HTTP error: " + cdn::status_text(got.status));
  }
  if (got.stage == Stage::Stopped) {
    out.close();
    fs::remove(partial, ec);
    return fail(file_error.empty() ? "model download stopped" : file_error);
  }
  // A body that breaks off is the transport's own text; the partial file stays until the next attempt.
  if (got.stage == Stage::Body) return fail(got.cause);

  out.flush();
  out.close();
  if (out.fail()) return fail("closing " + partial.string() + " failed");
  // On disk before it takes its name, and the name kept after (as the network file is written).
  if (int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC); fd < 0 || ::fsync(fd) != 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    fs::remove(partial, ec);
    return fail("flushing " + partial.string() + " failed: " + durable_file::os_error(err));
  } else {
    ::close(fd);
  }
  auto len = file_length(partial);
  if (len == req.expected_size) {
    // The digest the deployment gives for the file, checked before the file takes its name.
    if (auto mismatch = cdn::check_file_digest(partial, req.final_path.filename().string()); !mismatch.empty()) {
      fs::remove(partial, ec);
      return fail("Downloaded " + req.label + " " + mismatch);
    }
    fs::rename(partial, req.final_path, ec);
    if (ec) return fail(ec.message());
    durable_file::sync_folder(req.final_path.parent_path());
    return done();
  }
  fs::remove(partial, ec);
  return fail("Downloaded " + req.label + " size " + std::to_string(len.value_or(0)) + " ≠ " +
              std::to_string(req.expected_size));
}

Outcome<json> ensure_models(const HostContext& ctx, const json& args) {
  const uint64_t pose_size = args.at("poseSize").get<uint64_t>();
  const uint64_t layout_size = args.at("layoutSize").get<uint64_t>();
  const uint64_t total = pose_size + layout_size;

  auto provide = [&](const char* name, const char* url_key, const char* fallback_key, uint64_t size,
                     const char* label, uint64_t offset) -> Outcome<std::string> {
    if (auto bundled = bundled_model(ctx.paths, name, size)) return bundled->string();
    auto mp = model_paths(ctx.paths, name);
    if (!mp) return mp.failure();
    DownloadRequest req{mp->final_path, args.at(url_key).get<std::string>(),
                        args.at(fallback_key).get<std::string>(), size, label, offset, total};
    if (auto s = download_one(req, ctx.events); !s) return s.failure();
    return mp->final_path.string();
  };
  auto pose = provide(kPoseModelFile, "poseUrl", "poseFallbackUrl", pose_size, "pose", 0);
  if (!pose) return pose.failure();
  auto layout = provide(kLayoutModelFile, "layoutUrl", "layoutFallbackUrl", layout_size, "layout", pose_size);
  if (!layout) return layout.failure();
  json reply = json::object();
  reply["posePath"] = *pose;
  reply["layoutPath"] = *layout;
  return reply;
}

}  // namespace brenquist::recognition
