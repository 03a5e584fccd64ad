/*
 * Sends plugin calls through the router as a page would and checks the replies and their side
 * effects. The router first holds a call against the granted set and then hands it on to the event
 * hub, the path helpers, the table of open images or a service of the host. The host's services
 * are replaced by lambdas that record what they were asked to do, and a main thread that runs
 * functions at once makes replies available on return. Two tests set up parts of their own: the
 * open dialog, and a queued main thread with a pool for decoding.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "lib/events.h"
#include "lib/picked_files.h"
#include "lib/plugins.h"
#include "lib/test_support.h"

namespace brenquist {
namespace {

// One call of the hub's deliver function: a single event together with the ids of all the
// listeners it is meant for.
struct Delivered {
  std::string event;
  json payload;
  std::vector<std::int64_t> ids;
};

// The order of the members matters: the hub is built from main, and the router from ctx and the
// hub. The services and the deliver function keep the harness's address, so a harness must not be
// copied or moved.
struct PluginHarness {
  testing::InlineMain main;
  EventHub hub{main};
  std::vector<Delivered> delivered;
  std::vector<std::string> opened;
  bool gesture = false;  // the user has just clicked
  int decodes = 0;
  // Stays at its default value, which is no thread's id, until something has been decoded.
  std::thread::id decoded_on;
  HostContext ctx;
  PluginRouter router;

  static PluginServices services(PluginHarness& h) {
    PluginServices s;
    s.open_url = [&h](const std::string& url) {
      h.opened.push_back(url);
      // An empty string reports success; a text would be the error.
      return std::string();
    };
    // Reads the flag and clears it in one step, so one click pays for one opened URL.
    s.take_user_gesture = [&h] { return std::exchange(h.gesture, false); };
    // Tells the size without decoding, as from a file's header: "200000x1000" gives 200000 by
    // 1000. The h here is the height, not the harness, which this lambda does not capture.
    s.image_size = [](const std::string& bytes, std::uint32_t& w, std::uint32_t& h, std::string& error) {
      auto x = bytes.find('x');
      if (x == std::string::npos) {
        error = "not an image";
        return false;
      }
      w = static_cast<std::uint32_t>(std::stoul(bytes.substr(0, x)));
      h = static_cast<std::uint32_t>(std::stoul(bytes.substr(x + 1)));
      return true;
    };
    s.shell_version = "2.50.6";
    // Stands in for a decoder: the bytes "<w>x<h>" decode to an image of that size (pixels only when small).
    s.decode_image = [&h](const std::string& bytes, DecodedImage& out, std::string& error) {
      ++h.decodes;
      h.decoded_on = std::this_thread::get_id();
      auto x = bytes.find('x');
      if (x == std::string::npos) {
        error = "not an image";
        return false;
      }
      out.width = static_cast<std::uint32_t>(std::stoul(bytes.substr(0, x)));
      out.height = static_cast<std::uint32_t>(std::stoul(bytes.substr(x + 1)));
      // Only images of up to 1024 pixels get real bytes, 4 for each pixel. Larger ones keep rgba
      // empty, so the tests on limits can claim hundreds of megabytes without using them. The
      // product is taken in 64 bits so that it cannot wrap.
      if (std::uint64_t(out.width) * out.height <= 1024) out.rgba.assign(std::size_t(out.width) * out.height * 4, '\x7f');
      return true;
    };
    return s;
  }
  // services(*this) runs while the harness is still being built. That works because the lambdas
  // only store the reference and are called later.
  PluginHarness() : router(ctx, hub, services(*this)) {
    hub.set_deliver([this](const std::string& e, const json& p, const std::vector<std::int64_t>& ids) {
      delivered.push_back({e, p, ids});
    });
    ctx.paths.app_data_dir = "/data/app.brenquist.desktop";
    ctx.paths.temp_dir = "/tmp";
  }
  // Does not wait: a reply that has not come when router.call returns is reported as "no reply".
  // This suits the harness's main thread, but not a test that decodes on a pool.
  Reply call(const std::string& command, const json& args, const std::string& page = "brenquist://app/") {
    std::optional<Reply> reply;
    router.call(command, args, "main", page, [&](Reply r) { reply = std::move(r); });
    return reply.value_or(Reply::fail("no reply"));
  }
};

TEST(Plugins, AppIdentity) {
  PluginHarness h;
  // The version is written out, so a new release has to change this line too.
  EXPECT_EQ(h.call("plugin:app|version", json::object()).value, "1.2.9");
  EXPECT_EQ(h.call("plugin:app|name", json::object()).value, "Brenquist");
  EXPECT_EQ(h.call("plugin:app|identifier", json::object()).value, "app.brenquist.desktop");
}

TEST(Plugins, RefusesWhatTheCapabilitySetDoesNotGrant) {
  PluginHarness h;
  for (const char* cmd : {"plugin:window|set_title", "plugin:dialog|save", "plugin:fs|write_file", "plugin:app|exit"}) {
    Reply r = h.call(cmd, json::object());
    EXPECT_FALSE(r.ok) << cmd;
    EXPECT_NE(r.error.find("not allowed"), std::string::npos) << r.error;
  }
  // The command is one of the granted ones, so it is the foreign page alone that gets it refused.
  Reply foreign = h.call("plugin:app|version", json::object(), "https://example.com/");
  EXPECT_FALSE(foreign.ok);
}

// Being granted does not mean that something answers. plugin:tray|new passes the permission check
// and then finds no plugin behind it, while the shell plugin answers but has no program in its
// scope.
TEST(Plugins, AllowedButAbsentPluginsAnswerAsTheShellWould) {
  PluginHarness h;
  EXPECT_EQ(h.call("plugin:tray|new", json::object()).error, "plugin tray not found");
  EXPECT_EQ(h.call("plugin:shell|execute", json{{"program", "sh"}}).error,
            "program not allowed on the configured shell scope: sh");
  EXPECT_FALSE(h.call("plugin:webview|internal_toggle_devtools", json::object()).ok);
}

TEST(Plugins, OpenerOpensOnlyUrlsInScope) {
  PluginHarness h;
  h.gesture = true;
  EXPECT_TRUE(h.call("plugin:opener|open_url", json{{"url", "https://brenquist.app/terms"}}).ok);
  h.gesture = true;
  EXPECT_TRUE(h.call("plugin:opener|open_url", json{{"url", "mailto:support@brenquist.app"}}).ok);
  // The gesture is given again so that the refusal below can only come from the URL's scheme.
  h.gesture = true;
  Reply file = h.call("plugin:opener|open_url", json{{"url", "file:///etc/passwd"}});
  EXPECT_EQ(file.error, "url not allowed on the configured scope: file:///etc/passwd");
  EXPECT_FALSE(h.call("plugin:opener|open_url", json{{"url", "https://x.org"}, {"with", "firefox"}}).ok);
  EXPECT_FALSE(h.call("plugin:opener|open_url", json::object()).ok);
  EXPECT_EQ(h.opened, (std::vector<std::string>{"https://brenquist.app/terms", "mailto:support@brenquist.app"}));
}

// As with navigations, only a URL the user asked for (a click or a key press just before) is opened,
// one per input: a page script alone cannot send the user out of the application.
TEST(Plugins, OpenerNeedsTheUsersGesture) {
  PluginHarness h;
  // The URL is within the scope and only the click is missing, which the error says.
  Reply scripted = h.call("plugin:opener|open_url", json{{"url", "https://brenquist.app/terms"}});
  EXPECT_EQ(scripted.error, "url not opened: not started by the user (a click or a key press): https://brenquist.app/terms");
  h.gesture = true;
  EXPECT_TRUE(h.call("plugin:opener|open_url", json{{"url", "https://brenquist.app/a"}}).ok);
  // The call before has used up the single gesture, so this one is refused although its URL is
  // just as acceptable.
  EXPECT_FALSE(h.call("plugin:opener|open_url", json{{"url", "https://brenquist.app/b"}}).ok);
  EXPECT_EQ(h.opened, std::vector<std::string>{"https://brenquist.app/a"});
}

TEST(Plugins, EventsReachTheirListenersOnly) {
  PluginHarness h;
  // The reply to listen is the id to use for unlisten later; here it equals the handler that was
  // passed in.
  EXPECT_EQ(h.call("plugin:event|listen", json{{"event", "pikafish:output"}, {"handler", 7}}).value, 7);
  EXPECT_TRUE(h.call("plugin:event|listen", json{{"event", "pikafish:output"}, {"handler", 9}}).ok);
  EXPECT_FALSE(h.call("plugin:event|listen", json{{"event", "bad name!"}, {"handler", 1}}).ok);
  h.hub.emit("pikafish:output", "bestmove h2e2");
  h.hub.emit("pikafish:error", "ignored: nobody listens");
  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].payload, "bestmove h2e2");
  // Both listeners are served by one delivery that carries both ids, not by one delivery each.
  EXPECT_EQ(h.delivered[0].ids, (std::vector<std::int64_t>{7, 9}));
  EXPECT_TRUE(h.call("plugin:event|unlisten", json{{"event", "pikafish:output"}, {"eventId", 7}}).ok);
  EXPECT_TRUE(h.call("plugin:event|emit", json{{"event", "pikafish:output"}, {"payload", {{"a", 1}}}}).ok);
  EXPECT_TRUE(h.call("plugin:event|emit_to", json{{"target", "main"}, {"event", "pikafish:output"}, {"payload", 2}}).ok);
  // Emitting to a window that does not exist still succeeds, but delivers nothing. The count of 3
  // below is made up of the first output, the plain emit and the one sent to "main".
  EXPECT_TRUE(h.call("plugin:event|emit_to", json{{"target", "other"}, {"event", "pikafish:output"}, {"payload", 3}}).ok);
  ASSERT_EQ(h.delivered.size(), 3u);
  EXPECT_EQ(h.delivered[1].ids, (std::vector<std::int64_t>{9}));
  EXPECT_EQ(h.delivered[2].payload, 2);
  // Drops the listeners, here the remaining id 9, so the next emit reaches nobody.
  h.hub.clear();
  h.hub.emit("pikafish:output", "after reload");
  EXPECT_EQ(h.delivered.size(), 3u);
}

TEST(Plugins, PathHelpers) {
  PluginHarness h;
  EXPECT_EQ(h.call("plugin:path|resolve_directory", json{{"directory", "appLocalData"}, {"path", "kv"}}).value,
            "/data/app.brenquist.desktop/kv");
  // A path that climbs out of the base folder with ".." is refused, whereas join and normalize
  // below simply resolve the dots.
  EXPECT_FALSE(h.call("plugin:path|resolve_directory", json{{"directory", "appLocalData"}, {"path", "../x"}}).ok);
  EXPECT_EQ(h.call("plugin:path|join", json{{"paths", {"/a", "b/../c", "d.txt"}}}).value, "/a/c/d.txt");
  EXPECT_EQ(h.call("plugin:path|dirname", json{{"path", "/a/b/c.txt"}}).value, "/a/b");
  EXPECT_EQ(h.call("plugin:path|basename", json{{"path", "/a/b/c.txt"}, {"ext", ".txt"}}).value, "c");
  // Only the part after the last dot counts, so "c.tar.gz" gives "gz".
  EXPECT_EQ(h.call("plugin:path|extname", json{{"path", "/a/b/c.tar.gz"}}).value, "gz");
  EXPECT_EQ(h.call("plugin:path|is_absolute", json{{"path", "a/b"}}).value, false);
  EXPECT_EQ(h.call("plugin:path|normalize", json{{"path", "/a//b/./c/.."}}).value, "/a/b");
}

TEST(Plugins, ImagesAreResourcesUntilClosed) {
  PluginHarness h;
  // 2 by 1 pixels at 4 values each need exactly 8 numbers; the last call of this test offers 3 and
  // is refused.
  Reply made = h.call("plugin:image|new", json{{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(made.ok) << made.error;
  auto rid = made.value.get<std::uint32_t>();
  EXPECT_EQ(h.call("plugin:image|size", json{{"rid", rid}}).value, json({{"width", 2}, {"height", 1}}));
  EXPECT_EQ(h.call("plugin:image|rgba", json{{"rid", rid}}).value, json({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(h.call("plugin:resources|close", json{{"rid", rid}}).ok);
  // After closing, the id no longer stands for anything and using it is an error.
  EXPECT_FALSE(h.call("plugin:image|size", json{{"rid", rid}}).ok);
  EXPECT_FALSE(h.call("plugin:image|new", json{{"rgba", {1, 2, 3}}, {"width", 2}, {"height", 1}}).ok);
}

// Sets up its own router because the harness has no open dialog. The files are never created: only
// the returned paths matter. The list of picked paths is reached through free functions and so is
// shared by the whole process, which is why each path carries the process id and a name of its
// own.
TEST(Plugins, PathsTheOpenDialogReturnsAreRememberedAsPicked) {
  testing::InlineMain main;
  EventHub hub{main};
  HostContext ctx;
  const std::string one = "/tmp/bq-picked-" + std::to_string(::getpid()) + "-one.png";
  const std::string two = "/tmp/bq-picked-" + std::to_string(::getpid()) + "-two.png";
  json answer = one;
  PluginServices services;
  // Captures the answer by reference, so the test can change what the user "picks" between two
  // calls without building a new router.
  services.open_dialog = [&answer](const json&, std::function<void(Reply)> done) { done(Reply::of(answer)); };
  PluginRouter router(ctx, hub, services);
  auto open = [&](const json& options) {
    std::optional<Reply> reply;
    router.call("plugin:dialog|open", json{{"options", options}}, "main", "brenquist://app/",
                [&](Reply r) { reply = std::move(r); });
    return reply.value_or(Reply::fail("no reply"));
  };
  EXPECT_FALSE(picked_files::was_picked(one));
  EXPECT_EQ(open(json::object()).value, one);
  EXPECT_TRUE(picked_files::was_picked(one));
  EXPECT_FALSE(picked_files::was_picked(two));
  // With several files allowed the dialog answers with an array, and the paths inside it must be
  // remembered too.
  answer = json::array({two});
  open(json{{"multiple", true}});
  EXPECT_TRUE(picked_files::was_picked(two));
  answer = nullptr;  // cancelled: nothing new
  EXPECT_TRUE(open(json::object()).value.is_null());
}

TEST(Plugins, ImagesAreBoundedInSizeAndInNumber) {
  PluginHarness h;
  // Sends the text as a page sends bytes, as an array of numbers: "2x2" becomes [50, 120, 50].
  auto from_bytes = [&](const std::string& text) {
    return h.call("plugin:image|from_bytes", json{{"bytes", json(std::vector<int>(text.begin(), text.end()))}});
  };
  // 200,000 times 1,000 is 200,000,000 pixels, above the limit of 120,000,000.
  Reply huge = from_bytes("200000x1000");
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.error, "image too large: 200000x1000 exceeds 120000000 pixels");
  // A large image is held and its size told, but its pixels are not answered as JSON numbers.
  Reply large = from_bytes("4096x4096");
  ASSERT_TRUE(large.ok) << large.error;
  EXPECT_EQ(h.call("plugin:image|size", json{{"rid", large.value}}).value, json({{"width", 4096}, {"height", 4096}}));
  Reply pixels = h.call("plugin:image|rgba", json{{"rid", large.value}});
  EXPECT_FALSE(pixels.ok);
  EXPECT_EQ(pixels.error, "image too large to answer as pixel values: 4096x4096 exceeds 4194304 pixels");
  // Closed so that the loop below starts with no open images and can fill every place.
  EXPECT_TRUE(h.call("plugin:resources|close", json{{"rid", large.value}}).ok);
  // Open images are capped; closing one makes room again.
  std::vector<json> rids;
  for (std::size_t i = 0; i < kMaxImages; ++i) {
    Reply r = from_bytes("2x2");
    ASSERT_TRUE(r.ok) << i << ": " << r.error;
    rids.push_back(r.value);
  }
  Reply over = from_bytes("2x2");
  EXPECT_FALSE(over.ok);
  // The 32 is written out here while the loop uses kMaxImages, so changing the constant means
  // changing this text as well.
  EXPECT_EQ(over.error, "too many open images (32): close some first");
  EXPECT_TRUE(h.call("plugin:resources|close", json{{"rid", rids.back()}}).ok);
  EXPECT_TRUE(from_bytes("2x2").ok);
}

// Open images are bounded by the bytes of their pixels too; an image that would not fit is refused from
// its header, before it is decoded.
TEST(Plugins, OpenImagesAreBoundedInBytesFromTheirHeaders) {
  PluginHarness h;
  auto from_bytes = [&](const std::string& text) {
    return h.call("plugin:image|from_bytes", json{{"bytes", json(std::vector<int>(text.begin(), text.end()))}});
  };
  Reply a = from_bytes("10000x10000");  // 400 MB of pixels
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(h.decodes, 1);
  // 6,000 x 6,000 x 4 is 144,000,000 bytes, which would bring the total to 544,000,000.
  Reply b = from_bytes("6000x6000");  // 144 MB more: over 512 MB
  EXPECT_EQ(b.error, "open images would hold more than 512 MB of pixels: close some first");
  EXPECT_EQ(h.decodes, 1) << "a refused image was decoded";
  // Four more bytes still fit: the limit refuses the image that is too big for the room left and
  // does not block all new ones.
  EXPECT_TRUE(h.call("plugin:image|new", json{{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}).ok);
  EXPECT_TRUE(h.call("plugin:resources|close", json{{"rid", a.value}}).ok);
  EXPECT_TRUE(from_bytes("6000x6000").ok);
}

// The decoding runs on the blocking pool and the reply comes back through the main thread.
TEST(Plugins, ImagesAreDecodedOffTheMainThread) {
  // Keeps posted functions until the test runs them. The lock is needed because the pool's thread
  // posts while the test thread takes the queue.
  struct QueueMain : MainThread {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    void post(std::function<void()> fn) override {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(fn));
    }
  };
  PluginHarness h;
  QueueMain main_queue;
  testing::ThreadPerTaskPool pool;  // joined before the harness goes
  // Set after the router was built. Declaring the pool after the harness and the queue means it is
  // destroyed first, so its tasks never outlive what they use.
  h.ctx.blocking = &pool;
  h.ctx.main = &main_queue;  // the router holds the context by reference
  std::optional<Reply> reply;
  h.router.call("plugin:image|from_bytes", json{{"bytes", std::vector<int>{'4', 'x', '3'}}}, "main", "brenquist://app/",
                [&](Reply r) { reply = std::move(r); });
  // Holds even if the decoding is already done, because its reply then waits in the queue.
  EXPECT_FALSE(reply) << "answered before the main thread ran";
  // Gives the pool up to 500 rounds of 10 ms, about 5 seconds, before the check below fails.
  for (int i = 0; i < 500; ++i) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(main_queue.mutex);
      tasks.swap(main_queue.queue);
    }
    // Runs on the test thread with the lock released, so a task may post another one.
    for (auto& t : tasks) t();
    if (reply) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(reply);
  ASSERT_TRUE(reply->ok) << reply->error;
  EXPECT_NE(h.decoded_on, std::this_thread::get_id());
  // Rules out the default id, which would differ from this thread's id too although nothing had
  // been decoded.
  EXPECT_NE(h.decoded_on, std::thread::id());
}

}  // namespace
}  // namespace brenquist
