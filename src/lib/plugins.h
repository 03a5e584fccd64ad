// The plugin commands ("plugin:<plugin>|<command>") the page may call, checked against the capability set.
// Platform work (launching a URL, the native file dialog, window queries, image decoding) is handed to
// the desktop shell through PluginServices, so another platform's shell can serve the same router.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "lib/events.h"
#include "lib/http_plugin.h"
#include "lib/host_api.h"

namespace brenquist {

struct DecodedImage {
  std::string rgba;  // width * height * 4 bytes
  std::uint32_t width = 0, height = 0;
};

// The largest image the image plugin holds (pixels, width × height), as for the host's other decoders;
// a decoder refuses a larger one from its header, before it allocates the pixels.
inline constexpr std::uint64_t kMaxImagePixels = 120'000'000;
// `image|rgba` answers with one JSON number per byte, so it answers only for images up to this size.
inline constexpr std::uint64_t kMaxRgbaReplyPixels = 4'194'304;
// Open images (resources) held at once, and the bytes of their pixels (RGBA) in all.
inline constexpr std::size_t kMaxImages = 32;
inline constexpr std::uint64_t kMaxImageBytes = 512ull << 20;

struct PluginServices {
  // Opens a URL (already checked against the opener scope) in the system's default handler; gives "" or
  // an error text. Main thread.
  std::function<std::string(const std::string& url)> open_url;
  // Shows the native open-file dialog; `done` gets a path, a list of paths, or null when cancelled.
  std::function<void(const json& options, std::function<void(Reply)> done)> open_dialog;
  // Answers window and web view queries ("window", "webview" plugins). Main thread.
  std::function<Reply(const std::string& plugin, const std::string& command, const json& args)> window_call;
  // Decodes PNG/JPEG/... bytes; error text in `error`. Refuses images above kMaxImagePixels. Called off
  // the main thread when the host has a blocking pool.
  std::function<bool(const std::string& bytes, DecodedImage& out, std::string& error)> decode_image;
  // Reads only the size an image's header announces (cheap, whatever the size); error text in `error`.
  std::function<bool(const std::string& bytes, std::uint32_t& width, std::uint32_t& height, std::string& error)>
      image_size;
  // True when the user has just clicked or pressed a key in the window, and uses that input up: a page
  // script cannot open a URL outside the application by itself, as with navigations. Main thread.
  std::function<bool()> take_user_gesture;
  std::string shell_version;  // the version of the web view behind the shell
  std::string http_trust_pem;  // roots the HTTP plugin trusts
  bool developer_tools = false;
};

class PluginRouter {
 public:
  using ReplyFn = std::function<void(Reply)>;

  PluginRouter(HostContext& ctx, EventHub& events, PluginServices services)
      : ctx_(ctx), events_(events), services_(std::move(services)), http_(services_.http_trust_pem) {}

  // Main thread. Refuses what the capability set does not allow for the calling window and page; else
  // runs the plugin command. `done` is called exactly once on the main thread.
  void call(const std::string& command, const json& args, std::string_view window_label, std::string_view page_url,
            ReplyFn done);

 private:
  Reply call_sync(const std::string& plugin, const std::string& command, const json& args);
  Reply app(const std::string& command, const json& args);
  Reply event(const std::string& command, const json& args);
  Reply path(const std::string& command, const json& args);
  Reply image(const std::string& command, const json& args);
  Reply opener(const std::string& command, const json& args);
  Reply http(const std::string& command, const json& args);

  HostContext& ctx_;
  EventHub& events_;
  PluginServices services_;
  HttpPlugin http_;
  // Reserves room for an image of this size among the open ones (count and bytes); error text when full.
  std::string reserve_image(std::uint64_t width, std::uint64_t height);
  void release_image(std::uint64_t width, std::uint64_t height);
  Reply store_image(DecodedImage img);  // takes a reserved place
  using LoadBytes = std::function<bool(std::string& bytes, std::string& error)>;
  void decode_bytes(const std::string& command, LoadBytes load, ReplyFn done);
  void image_from(const std::string& command, const json& args, ReplyFn done);

  std::mutex resources_mutex_;
  std::map<std::uint32_t, DecodedImage> images_;
  std::uint32_t next_rid_ = 1;
  std::size_t reserved_images_ = 0;   // open images and those being decoded
  std::uint64_t reserved_bytes_ = 0;  // their pixels
};

// Path helpers of the path plugin (pure, for tests).
std::string path_normalize(const std::string& path);
std::string path_dirname(const std::string& path);
std::string path_basename(const std::string& path, const std::string& ext);
std::string path_extname(const std::string& path);

}  // namespace brenquist
