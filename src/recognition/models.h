// The two recognition models: where they live, whether they are present, and their download.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/host_api.h"
#include "recognition/outcome.h"

namespace brenquist::recognition {

inline constexpr const char* kPoseModelFile = "4_v6-0301.onnx";
inline constexpr const char* kLayoutModelFile = "nano_v3-0319.onnx";
// Models must arrive within this many seconds (connect within 15 s).
inline constexpr long kModelTimeoutSeconds = 180;

struct ModelPaths {
  std::filesystem::path final_path, partial_path;
};

// <app data>/xiangqi-recognition/<name> and <name>.partial. Nothing is created.
Outcome<ModelPaths> model_paths(const HostPaths& paths, const std::string& name);
// The first resource copy of exactly `size` bytes: resources/<name>, resources/resources/<name>,
// resources/_up_/resources/<name>.
std::optional<std::filesystem::path> bundled_model(const HostPaths& paths, const std::string& name, uint64_t size);
// A resource copy or a downloaded file of exactly `size` bytes exists.
bool model_ready(const HostPaths& paths, const std::string& name, uint64_t size);

// Downloads one model to `final_path` through `<final>.partial`, with progress events.
struct DownloadRequest {
  std::filesystem::path final_path;
  std::string url, fallback_url;
  uint64_t expected_size = 0;
  std::string label;  // "pose" or "layout"
  uint64_t offset = 0, total = 0;
};
Status download_one(const DownloadRequest& req, EventSink* events);

// True when `path` is a location the host itself provisions for the model file `name`.
bool is_provisioned_model_path(const HostPaths& paths, const std::string& name, const std::string& path);

// The command bodies.
bool models_cached(const HostPaths& paths, uint64_t pose_size, uint64_t layout_size);
Outcome<json> ensure_models(const HostContext& ctx, const json& args);

}  // namespace brenquist::recognition
