/*
 * Takes a plugin command from the page, checks that the caller may use it, splits it into plugin
 * and command name, and routes it to a handler that answers with a Reply. The open dialog, image
 * loading and HTTP sending receive the `done` callback and may answer later; the rest go through
 * call_sync and are answered before call returns. Decoded images stay in images_ under a numeric
 * id until the page closes them. Their number and bytes are counted under resources_mutex_, and
 * reserve_image has to succeed before store_image is called.
 */
#include "lib/plugins.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/commands.h"
#include "lib/config.h"
#include "lib/picked_files.h"

namespace brenquist {

namespace fs = std::filesystem;

namespace {

// Fetches one argument of a plugin command; gives an error text in the dispatcher's form.
bool arg_string(const std::string& command, const json& args, const char* key, std::string& out, std::string& error,
                bool optional = false) {
  // A non-object `args` is tested for again below before the iterator is used, so it is reported
  // as a missing key.
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end() || it->is_null()) {
    // An absent or null optional argument counts as success and leaves `out` untouched, so the
    // caller's initial value acts as the default.
    if (optional) return true;
    error = "invalid args `" + std::string(key) + "` for command `" + command + "`: command " + command +
            " missing required key " + key;
    return false;
  }
  if (!it->is_string()) {
    error = "invalid args `" + std::string(key) + "` for command `" + command + "`: invalid type: " +
            describe_json_value(*it) + ", expected a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool arg_u32(const std::string& command, const json& args, const char* key, std::uint32_t& out, std::string& error) {
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end()) {
    error = "invalid args `" + std::string(key) + "` for command `" + command + "`: command " + command +
            " missing required key " + key;
    return false;
  }
  // The type test comes first because get would throw on a string. 4294967295 passes and
  // 4294967296 is refused; an unsigned value too big for int64 turns negative in the conversion
  // and is refused as well. Null is not treated as missing here but fails as a wrong type.
  if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > INT64_C(0xFFFFFFFF)) {
    error = "invalid args `" + std::string(key) + "` for command `" + command + "`: expected u32";
    return false;
  }
  out = static_cast<std::uint32_t>(it->get<std::int64_t>());
  return true;
}

// Fetches an array of integers 0-255 as bytes appended to `out`.
bool arg_u8_array(const std::string& command, const json& args, const char* key, std::string& out,
                  std::string& error) {
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end() || !it->is_array()) {
    error = "invalid args `" + std::string(key) + "` for command `" + command + "`: expected a sequence of u8";
    return false;
  }
  for (const auto& b : *it) {
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255) {
      error = "invalid args `" + std::string(key) + "` for command `" + command + "`: expected u8";
      return false;
    }
    // Bytes before a bad element have already been appended when the function fails, so `out` is
    // only meaningful after a true result.
    out.push_back(static_cast<char>(b.get<std::int64_t>()));
  }
  return true;
}

std::string too_large(std::uint64_t w, std::uint64_t h) {
  return "image too large: " + std::to_string(w) + "x" + std::to_string(h) + " exceeds " +
         std::to_string(kMaxImagePixels) + " pixels";
}

}  // namespace

// Works on the text alone, without looking at the disk: "a/b/../" becomes "a/" and then "a", while
// "/" keeps its slash and an empty path becomes ".".
std::string path_normalize(const std::string& path) {
  if (path.empty()) return ".";
  std::string out = fs::path(path).lexically_normal().string();
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? "." : out;
}

// Trailing slashes go first, because parent_path of "a/b/" would be "a/b" rather than "a". A bare
// name such as "a" gives ".", and "/" gives "/".
std::string path_dirname(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto parent = fs::path(p).parent_path().string();
  return parent.empty() ? "." : parent;
}

// `ext` is compared as literal text, dot included: "notes.txt" with ".txt" gives "notes", with
// "txt" it gives "notes.". A name that equals `ext` is kept whole, so the result is never emptied
// by the cut.
std::string path_basename(const std::string& path, const std::string& ext) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::string name = fs::path(p).filename().string();
  if (!ext.empty() && name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
    name.resize(name.size() - ext.size());
  return name;
}

// Gives the last extension without its dot: "a.tar.gz" yields "gz". A name whose only dot is the
// leading one, such as ".profile", has no extension and yields an empty string.
std::string path_extname(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  return ext.empty() ? "" : ext.substr(1);
}

void PluginRouter::call(const std::string& command, const json& args, std::string_view window_label,
                        std::string_view page_url, ReplyFn done) {
  // The caller check precedes all routing, so a refused command reaches no plugin and no service.
  auto verdict = config::check_plugin_call(window_label, page_url, command);
  if (verdict != config::CallerCheck::Allowed) {
    done(Reply::fail(config::refusal_text(verdict, command)));
    return;
  }
  // "plugin:<plugin>|<command>"
  auto bar = command.find('|');
  // 7 is the length of "plugin:". For "plugin:path|join" the bar is at 11, so the plugin is the 4
  // characters from 7, "path", and the name is what follows the bar, "join".
  std::string plugin = command.substr(7, bar - 7);
  std::string name = command.substr(bar + 1);
  if (plugin == "dialog" && name == "open") {
    if (!services_.open_dialog) {
      done(Reply::fail("native dialogs are not available"));
      return;
    }
    // The paths the user chose are remembered: the host reads a page-named file only when it was picked.
    services_.open_dialog(args.is_object() ? args.value("options", json::object()) : json::object(),
                          [done = std::move(done)](Reply r) {
                            // Paths are remembered before `done` is called, so they already count
                            // as picked when the page learns them. The reply may hold one path or
                            // an array of paths; other values are passed on without being
                            // remembered.
                            if (r.ok && r.value.is_string()) picked_files::remember(r.value.get<std::string>());
                            if (r.ok && r.value.is_array())
                              for (const auto& p : r.value)
                                if (p.is_string()) picked_files::remember(p.get<std::string>());
                            done(std::move(r));
                          });
    return;
  }
  // These two may need file reading and decoding, so they bypass call_sync and take `done` along.
  if (plugin == "image" && (name == "from_bytes" || name == "from_path")) {
    image_from(name, args, std::move(done));
    return;
  }
  if (plugin == "http" && name == "fetch_send") {
    http_.send(args, ctx_, std::move(done));
    return;
  }
  Reply reply;
  // Argument lookups on unexpected JSON types and calls such as fs::current_path can throw; the
  // page then gets a failed reply. `done` is called after the try block, so an exception from it
  // does not lead to a second reply.
  try {
    reply = call_sync(plugin, name, args);
  } catch (const std::exception& e) {
    reply = Reply::fail(command + " failed: " + e.what());
  }
  done(std::move(reply));
}

Reply PluginRouter::call_sync(const std::string& plugin, const std::string& command, const json& args) {
  if (plugin == "app") return app(command, args);
  if (plugin == "event") return event(command, args);
  if (plugin == "path") return path(command, args);
  if (plugin == "image") return image(command, args);
  if (plugin == "opener") return opener(command, args);
  if (plugin == "http") return http(command, args);
  if (plugin == "resources") {
    std::uint32_t rid = 0;
    std::string error;
    if (!arg_u32("plugin:resources|close", args, "rid", rid, error)) return Reply::fail(error);
    std::lock_guard lock(resources_mutex_);
    // An unknown or already closed id is still answered with success, and the counters change only
    // when an image is really erased.
    if (auto it = images_.find(rid); it != images_.end()) {
      // Does what release_image does, but inline, since that function takes resources_mutex_
      // itself and the lock is already held here. The byte formula must stay the same as in
      // reserve_image, or the totals drift.
      --reserved_images_;
      reserved_bytes_ -= std::uint64_t(it->second.width) * it->second.height * 4;
      images_.erase(it);
    }
    return Reply::of();
  }
  if (plugin == "tray") return Reply::fail("plugin tray not found");
  if (plugin == "menu") return Reply::fail("menu." + command + " is not available: the application has no menu of its own");
  // Every shell command ends in a refusal. The argument is still read first, so a malformed call
  // gets an argument error, and the refusal can name the program.
  if (plugin == "shell") {
    std::string program;
    std::string error;
    const char* key = command == "open" ? "path" : "program";
    if (!arg_string("plugin:shell|" + command, args, key, program, error)) return Reply::fail(error);
    return Reply::fail("program not allowed on the configured shell scope: " + program);
  }
  if (plugin == "window" || plugin == "webview") {
    if (plugin == "webview" && command == "internal_toggle_devtools" && !services_.developer_tools)
      return Reply::fail("developer tools are off in this build");
    if (!services_.window_call) return Reply::fail("the window is not available");
    return services_.window_call(plugin, command, args);
  }
  return Reply::fail("plugin " + plugin + " not found");
}

Reply PluginRouter::app(const std::string& command, const json&) {
  if (command == "version") return Reply::of(std::string(config::kVersion));
  if (command == "name") return Reply::of(std::string(config::kProductName));
  if (command == "identifier") return Reply::of(std::string(config::kIdentifier));
  if (command == "shell_version") return Reply::of(services_.shell_version);
  if (command == "bundle_type") return Reply::of(nullptr);
  if (command == "supports_multiple_windows") return Reply::of(false);
  // Acknowledged with null, but no listener is recorded.
  if (command == "register_listener" || command == "remove_listener") return Reply::of(nullptr);
  return Reply::fail("app." + command + " not found");
}

Reply PluginRouter::event(const std::string& command, const json& args) {
  const std::string full = "plugin:event|" + command;
  std::string name, error;
  // Runs before the command is looked at, so an unknown command with a bad event name gets the
  // name error. Its success also proves that `args` is an object, which the find and value calls
  // below depend on.
  if (!arg_string(full, args, "event", name, error)) return Reply::fail(error);
  if (!EventHub::valid_event_name(name))
    return Reply::fail("invalid event name: only letters, digits, '-', '/', ':' and '_' are allowed");
  if (command == "listen" || command == "unlisten") {
    const char* key = command == "listen" ? "handler" : "eventId";
    auto it = args.find(key);
    if (it == args.end() || !it->is_number_integer())
      return Reply::fail("invalid args `" + std::string(key) + "` for command `" + full + "`: expected an integer");
    // The handler number doubles as the event id: listening with handler 7 answers 7, and the page
    // passes 7 back as `eventId` to unlisten.
    auto id = it->get<std::int64_t>();
    if (command == "unlisten") {
      events_.unlisten(name, id);
      return Reply::of();
    }
    // listen reports failure as text; an empty string means the listener was accepted.
    std::string e = events_.listen(name, id);
    if (!e.empty()) return Reply::fail(e);
    return Reply::of(id);
  }
  json payload = args.value("payload", json());
  if (command == "emit") {
    events_.deliver_now(name, payload);
    return Reply::of();
  }
  if (command == "emit_to") {
    // The target is a window or web view label, or an object naming one; only "main" exists.
    auto target = args.value("target", json());
    std::string label = target.is_string() ? target.get<std::string>()
                        : target.is_object() && target.contains("label") && target["label"].is_string()
                            ? target["label"].get<std::string>()
                            : "";
    if (label.empty()) return Reply::fail("invalid args `target` for command `" + full + "`: expected a label");
    // Any other label is answered with success although nothing is delivered.
    if (label == config::kMainWindow.label) events_.deliver_now(name, payload);
    return Reply::of();
  }
  return Reply::fail("event." + command + " not found");
}

Reply PluginRouter::path(const std::string& command, const json& args) {
  const std::string full = "plugin:path|" + command;
  std::string error;
  if (command == "resolve_directory") {
    std::string directory, sub;
    if (!arg_string(full, args, "directory", directory, error)) return Reply::fail(error);
    if (!arg_string(full, args, "path", sub, error, true)) return Reply::fail(error);
    const auto& p = ctx_.paths;
    // "appLocalData" and "appData" lead to the same folder.
    std::map<std::string, fs::path> dirs = {
        {"appLocalData", p.app_data_dir}, {"appData", p.app_data_dir}, {"temp", p.temp_dir},
        {"resource", p.resource_dir},     {"executable", p.exe_dir},
    };
    // With HOME unset or empty there is no "home" entry, and asking for it gives the unknown
    // directory error.
    if (const char* home = std::getenv("HOME"); home && *home) dirs["home"] = home;
    auto it = dirs.find(directory);
    if (it == dirs.end()) return Reply::fail("unknown directory: " + directory);
    fs::path out = it->second;
    if (!sub.empty()) {
      fs::path rel(sub);
      // Appending an absolute path with /= would replace the base: "/data" followed by "/etc"
      // gives "/etc".
      if (rel.is_absolute()) return Reply::fail("path must be relative to the directory");
      // A ".." is refused wherever it stands, so even "a/../b", which would stay inside the
      // directory, fails. The test has to come before path_normalize, which folds such parts away.
      for (const auto& part : rel)
        if (part == "..") return Reply::fail("path must not leave the directory");
      out /= rel;
    }
    return Reply::of(path_normalize(out.string()));
  }
  if (command == "join" || command == "resolve") {
    auto it = args.find("paths");
    if (it == args.end() || !it->is_array())
      return Reply::fail("invalid args `paths` for command `" + full + "`: expected a sequence of strings");
    // The two commands differ only in the starting point: resolve begins at the current directory,
    // join at an empty path. An empty list therefore gives the current directory for resolve and
    // "." for join.
    fs::path out = command == "resolve" ? fs::current_path() : fs::path();
    for (const auto& part : *it) {
      if (!part.is_string())
        return Reply::fail("invalid args `paths` for command `" + full + "`: expected a sequence of strings");
      // An absolute part discards what was gathered before it: joining "a", "/b" and "c" gives
      // "/b/c".
      out /= part.get<std::string>();
    }
    return Reply::of(path_normalize(out.string()));
  }
  std::string path;
  // The remaining commands all need `path`, so an unknown command without it reports the missing
  // key first.
  if (!arg_string(full, args, "path", path, error)) return Reply::fail(error);
  if (command == "normalize") return Reply::of(path_normalize(path));
  if (command == "dirname") return Reply::of(path_dirname(path));
  if (command == "extname") return Reply::of(path_extname(path));
  if (command == "is_absolute") return Reply::of(fs::path(path).is_absolute());
  if (command == "basename") {
    std::string ext;
    if (!arg_string(full, args, "ext", ext, error, true)) return Reply::fail(error);
    return Reply::of(path_basename(path, ext));
  }
  return Reply::fail("path." + command + " not found");
}

// Books room for one image before its pixels are stored, and returns an empty string on success or
// the error text. A successful booking is undone by release_image if the image is not stored, or
// by closing the resource if it is.
std::string PluginRouter::reserve_image(std::uint64_t width, std::uint64_t height) {
  // The product of two 32-bit sizes always fits in 64 bits. The factor of four is applied only
  // once the pixel count has passed this limit.
  if (width * height > kMaxImagePixels) return too_large(width, height);
  const std::uint64_t bytes = width * height * 4;
  std::lock_guard lock(resources_mutex_);
  if (reserved_images_ >= kMaxImages)
    return "too many open images (" + std::to_string(kMaxImages) + "): close some first";
  // Comparing with the room left avoids a sum that could overflow. The total grows only after this
  // test, so the subtraction does not go below zero: with a limit of 100 and 70 held, 30 more fit
  // and 31 do not.
  if (bytes > kMaxImageBytes - reserved_bytes_)
    return "open images would hold more than " + std::to_string(kMaxImageBytes >> 20) +
           " MB of pixels: close some first";
  ++reserved_images_;
  reserved_bytes_ += bytes;
  return "";
}

// Undoes a booking whose image was never stored; the size must be the one given to reserve_image.
void PluginRouter::release_image(std::uint64_t width, std::uint64_t height) {
  std::lock_guard lock(resources_mutex_);
  --reserved_images_;
  reserved_bytes_ -= width * height * 4;
}

// Leaves the counters alone, so the caller must already have booked exactly this image's size.
Reply PluginRouter::store_image(DecodedImage img) {
  std::lock_guard lock(resources_mutex_);
  std::uint32_t rid = next_rid_++;
  images_[rid] = std::move(img);
  return Reply::of(rid);
}

// The header is read first: an image that would not fit among the open ones is refused before any
// pixel is decoded. The decoding itself runs on the blocking pool, so a large picture never holds up
// the window or other calls.
void PluginRouter::decode_bytes(const std::string& command, LoadBytes load, ReplyFn done) {
  // The lambda keeps a plain `this`, so the router must live until the posted work has run.
  auto work = [this, load = std::move(load)]() -> Reply {
    if (!services_.decode_image || !services_.image_size) return Reply::fail("image decoding is not available");
    std::string bytes, error;
    if (!load(bytes, error)) return Reply::fail(error);
    std::uint32_t width = 0, height = 0;
    if (!services_.image_size(bytes, width, height, error)) return Reply::fail(error);
    // Booking before decoding makes decodes that overlap on the pool count against the same
    // limits. From here on, a return that stores nothing has to give the booking back.
    if (error = reserve_image(width, height); !error.empty()) return Reply::fail(error);
    DecodedImage img;
    if (!services_.decode_image(bytes, img, error)) {
      release_image(width, height);
      return Reply::fail(error);
    }
    // The booking must match the stored size, since closing subtracts the latter. If the header
    // said 10x10 (400 bytes) and the decoder gave 20x10 (800 bytes), closing would take off 400
    // bytes too many. The old booking goes first, so when the new one is refused nothing stays
    // booked.
    if (img.width != width || img.height != height) {
      release_image(width, height);
      if (error = reserve_image(img.width, img.height); !error.empty()) return Reply::fail(error);
    }
    return store_image(std::move(img));
  };
  // The catch in call does not cover work that runs later on the pool, so exceptions are turned
  // into replies here.
  auto run = [work = std::move(work), command]() -> Reply {
    try {
      return work();
    } catch (const std::exception& e) {
      return Reply::fail("plugin:image|" + command + " failed: " + e.what());
    }
  };
  // Without both queues the work runs in the calling thread, and `done` is called before this
  // function returns.
  if (!ctx_.blocking || !ctx_.main) {
    done(run());
    return;
  }
  // The work runs on the pool, but `done` is posted back to the main queue. `mutable` lets `done`
  // be moved onward, and the shared pointer lets the inner, non-mutable lambda move the reply out.
  ctx_.blocking->post([this, run = std::move(run), done = std::move(done)]() mutable {
    auto reply = std::make_shared<Reply>(run());
    ctx_.main->post([reply, done = std::move(done)] { done(std::move(*reply)); });
  });
}

Reply PluginRouter::image(const std::string& command, const json& args) {
  const std::string full = "plugin:image|" + command;
  std::string error;
  DecodedImage img;
  if (command == "new") {
    std::uint32_t width = 0, height = 0;
    if (!arg_u32(full, args, "width", width, error) || !arg_u32(full, args, "height", height, error))
      return Reply::fail(error);
    if (!arg_u8_array(full, args, "rgba", img.rgba, error)) return Reply::fail(error);
    // Widening before multiplying matters: 65536 x 16384 x 4 is 2^32, which would wrap to 0 in 32
    // bits and match an empty array.
    if (std::uint64_t(width) * height * 4 != img.rgba.size())
      return Reply::fail("image data does not match its size");
    if (error = reserve_image(width, height); !error.empty()) return Reply::fail(error);
    img.width = width;
    img.height = height;
    return store_image(std::move(img));
  }
  if (command == "rgba" || command == "size") {
    std::uint32_t rid = 0;
    if (!arg_u32(full, args, "rid", rid, error)) return Reply::fail(error);
    // Held until the reply is built, because `it` points into images_ and a close from another
    // thread could erase the entry.
    std::lock_guard lock(resources_mutex_);
    auto it = images_.find(rid);
    if (it == images_.end()) return Reply::fail("resource id " + std::to_string(rid) + " is invalid");
    if (command == "size") return Reply::of({{"width", it->second.width}, {"height", it->second.height}});
    // The reply carries one JSON number per byte, so a 1000x1000 image would need 4,000,000 of
    // them. The size command is answered above and is not bound by this limit.
    if (std::uint64_t(it->second.width) * it->second.height > kMaxRgbaReplyPixels)
      return Reply::fail("image too large to answer as pixel values: " + std::to_string(it->second.width) + "x" +
                         std::to_string(it->second.height) + " exceeds " + std::to_string(kMaxRgbaReplyPixels) +
                         " pixels");
    json out = json::array();
    // Reading as unsigned char keeps values in 0-255; a byte of 200 would come out as -56 where
    // char is signed.
    for (unsigned char c : it->second.rgba) out.push_back(c);
    return Reply::of(std::move(out));
  }
  return Reply::fail("image." + command + " not found");
}

// from_bytes and from_path: the arguments are read here, the image on the blocking pool.
void PluginRouter::image_from(const std::string& command, const json& args, ReplyFn done) {
  const std::string full = "plugin:image|" + command;
  std::string error;
  if (command == "from_bytes") {
    std::string bytes;
    if (!arg_u8_array(full, args, "bytes", bytes, error)) return done(Reply::fail(error));
    // Copies of the loader share this one buffer instead of duplicating the bytes. The loader
    // moves them out, so it can deliver them only once.
    auto shared = std::make_shared<std::string>(std::move(bytes));
    decode_bytes(command, [shared](std::string& out, std::string&) {
      out = std::move(*shared);
      return true;
    }, std::move(done));
    return;
  }
  // Images are read only from the application's own data folder.
  std::string path;
  if (!arg_string(full, args, "path", path, error)) return done(Reply::fail(error));
  std::error_code ec;
  // Both paths are resolved before they are compared, so links and ".." in the existing part of
  // the path are followed first. A file that does not exist gets past this step and fails when it
  // is opened.
  fs::path canonical = fs::weakly_canonical(path, ec);
  fs::path base = fs::weakly_canonical(ctx_.paths.app_data_dir, ec);
  auto rel = canonical.lexically_relative(base);
  // With base "/data/app", "/data/app/pics/a.png" becomes "pics/a.png" and passes, while
  // "/data/app2/a.png" becomes "../app2/a.png" and is refused, which a plain prefix comparison
  // would miss.
  if (ec || rel.empty() || *rel.begin() == "..") return done(Reply::fail("path not allowed: " + path));
  // Opens the resolved path that was compared, while the error text shows the path as the page
  // wrote it.
  decode_bytes(command, [canonical, path](std::string& out, std::string& error) {
    std::ifstream in(canonical, std::ios::binary);
    if (!in) {
      error = "cannot read " + path;
      return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
  }, std::move(done));
}

Reply PluginRouter::opener(const std::string& command, const json& args) {
  const std::string full = "plugin:opener|" + command;
  std::string error;
  if (command == "open_url") {
    std::string url, with;
    if (!arg_string(full, args, "url", url, error)) return Reply::fail(error);
    if (!arg_string(full, args, "with", with, error, true)) return Reply::fail(error);
    if (!with.empty()) return Reply::fail("opening with a chosen program is not allowed: " + with);
    if (!config::opener_scope_allows(url)) return Reply::fail("url not allowed on the configured scope: " + url);
    if (!services_.open_url) return Reply::fail("the URL opener is not available");
    // Asked last, so a call refused for its arguments, its scope or a missing opener does not
    // reach take_user_gesture. A host that supplies no gesture callback gets a refusal too.
    if (!services_.take_user_gesture || !services_.take_user_gesture())
      return Reply::fail("url not opened: not started by the user (a click or a key press): " + url);
    std::string e = services_.open_url(url);
    if (!e.empty()) return Reply::fail(e);
    return Reply::of();
  }
  // Refused without reading the arguments.
  if (command == "reveal_item_in_dir") return Reply::fail("path not allowed on the configured scope");
  return Reply::fail("opener." + command + " not found");
}

// fetch_send is not listed because call passes it straight to http_.send together with `done`.
Reply PluginRouter::http(const std::string& command, const json& args) {
  if (command == "fetch") return http_.fetch(args);
  if (command == "fetch_read_body") return http_.read_body(args);
  if (command == "fetch_cancel") return http_.cancel(args);
  if (command == "fetch_cancel_body") return http_.cancel_body(args);
  return Reply::fail("http." + command + " not found");
}

}  // namespace brenquist
