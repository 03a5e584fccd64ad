/*
 * Runs model provisioning and board recognition against a local HTTPS server and a temporary host
 * folder. The fixture registers the routes, starts the server, then points the network
 * configuration at its port. Most tests pass route paths through args() to
 * recognition_ensure_models, then compare the reply with what it left behind: files in
 * model_dir(), request counts and progress events. Server handlers and test code share the request
 * map under one mutex. The last test downloads nothing: it writes small working models under the
 * provisioned names so that recognition can run.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "cdn/cdn_module.h"
#include "cdn/https_client.h"
#include "cdn/testing/tls_test_server.h"
#include "fixtures.h"
#include "lib/test_support.h"
#include "recognition/models.h"
#include "recognition/onnx_session.h"
#include "recognition/recognition_module.h"
#include "test_models.h"

namespace brenquist::recognition {
namespace {

namespace fs = std::filesystem;
namespace otm = onnx_test_models;
using cdn::testing::TestPki;
using cdn::testing::TlsTestServer;

// Provisioning compares byte counts, so these bodies need the right length but no ONNX content.
// Together they give a progress total of 73000: pose covers 1 to 3000, layout 3001 to 73000.
constexpr uint64_t kPose = 3000, kLayout = 70000;

// The fill letter tells sources apart: lower case under /m, upper case under /hub, so a content
// check also shows which route supplied the file.
std::string body_of(uint64_t n, char fill) { return std::string(size_t(n), fill); }

// GoogleTest builds a new fixture for each test, so files, counts and events start empty and one
// test's downloads cannot satisfy another. The network configuration is set through a free
// function, so the constructor replaces it with one that matches its own server.
class Provisioning : public ::testing::Test {
 protected:
  Provisioning() : host(tmp.path() / "host") {
    cdn::register_state(host.state);
    // The handler outlives this constructor's locals, so path and body are captured by value.
    // Counting happens for error statuses too, which lets tests prove that a failed primary was
    // really asked.
    auto serve = [this](const std::string& path, int status, std::string body) {
      server.server().Get(path, [this, path, status, body](const httplib::Request&, httplib::Response& res) {
        {
          // Handlers run on the server's threads while the test may read the counts. The inner
          // block releases the lock before the response is filled in.
          std::lock_guard lock(mutex);
          ++requests[path];
        }
        res.status = status;
        res.set_content(body, "application/octet-stream");
      });
    };
    serve("/m/pose.onnx", 200, body_of(kPose, 'p'));
    serve("/m/layout.onnx", 200, body_of(kLayout, 'l'));
    // 1024 bytes, shorter than the pose model: a complete, successful response whose length is
    // wrong, unlike the cut-off body further down.
    serve("/m/short.onnx", 200, body_of(1024, 's'));
    serve("/m/missing.onnx", 404, "no such file");
    serve("/hub/pose.onnx", 200, body_of(kPose, 'P'));
    serve("/hub/layout.onnx", 200, body_of(kLayout, 'L'));
    serve("/hub/missing.onnx", 404, "no such file");
    // 3500 bytes against an expected 3000, to trigger the limit that applies while the body is
    // still arriving.
    serve("/m/long.onnx", 200, body_of(kPose + 500, 'x'));
    auto redirect = [this](const std::string& path, const std::string& target) {
      server.server().Get(path, [this, path, target](const httplib::Request&, httplib::Response& res) {
        {
          std::lock_guard lock(mutex);
          ++requests[path];
        }
        res.status = 302;
        // A target such as "/m/pose.onnx" has no host, so the client has to resolve it against the
        // URL it just requested.
        res.set_header("Location", target);
      });
    };
    redirect("/r/pose.onnx", "/r/pose-2.onnx");  // two hops to the model
    redirect("/r/pose-2.onnx", "/m/pose.onnx");
    // Redirects to itself, so nothing but the client's redirect limit ends the chain.
    redirect("/r/loop.onnx", "/r/loop.onnx");
    redirect("/r/away.onnx", "https://models.example.org/pose.onnx");
    // The host is on the allow-list here, which leaves the http scheme as the reason for refusal.
    redirect("/r/plain.onnx", "http://localhost/m/pose.onnx");
    // Announces the whole pose model, sends 1000 bytes, then drops the connection.
    server.server().Get("/m/cut.onnx", [this](const httplib::Request&, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        ++requests["/m/cut.onnx"];
      }
      // The library calls the provider again with the offset reached so far. Offset 0 sends 1000
      // bytes; offset 1000 returns false, which aborts the response with 2000 of the announced
      // 3000 bytes still owed.
      res.set_content_provider(kPose, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset >= 1000) return false;
        std::string part(1000, 'c');
        sink.write(part.data(), part.size());
        return true;
      });
    });
    server.start();
    cdn::NetConfig c;
    c.allowed_hosts = {"localhost"};
    c.builtin_roots_pem = pki.ca_pem;
    c.resolve = {"localhost:" + std::to_string(server.port()) + ":127.0.0.1"};
    cdn::set_net_config_for_tests(c);
  }

  std::string url(const std::string& path) const { return server.origin() + path; }
  // Indexing inserts a zero for a path that was not requested, so callers can expect 0 without a
  // lookup first. That insertion is also why the method is not const.
  int count(const std::string& path) {
    std::lock_guard lock(mutex);
    return requests[path];
  }
  fs::path model_dir() const { return host.ctx.paths.app_data_dir / "xiangqi-recognition"; }
  // The default sizes equal the lengths of the served pose and layout bodies. A test that wants a
  // mismatch passes another size and leaves the route alone.
  json args(const std::string& pose, const std::string& pose_fb, const std::string& layout,
            const std::string& layout_fb, uint64_t pose_size = kPose, uint64_t layout_size = kLayout) {
    return {{"poseUrl", url(pose)},     {"poseFallbackUrl", url(pose_fb)},     {"poseSize", pose_size},
            {"layoutUrl", url(layout)}, {"layoutFallbackUrl", url(layout_fb)}, {"layoutSize", layout_size}};
  }
  // Returns the payloads in the order of the host's event snapshot, skipping other event names.
  // Nothing here clears the events, so a second call in the same test also returns the earlier
  // ones.
  std::vector<json> progress() {
    std::vector<json> out;
    for (auto& [name, payload] : host.events.snapshot())
      if (name == "recognition:model-progress") out.push_back(payload);
    return out;
  }

  // Members are constructed in this order, and the order matters: the key files and the host
  // folder need tmp, and the server needs pki.
  cdn::testing::TempDir tmp;
  TestPki pki = TestPki::make(tmp.path() / "pki");
  TlsTestServer server{pki};
  std::mutex mutex;
  std::map<std::string, int> requests;
  brenquist::testing::FakeHost host;
};

// Follows a first download in full, then repeats the call to show that files of the right size are
// enough to answer without the network.
TEST_F(Provisioning, DownloadsBothWithProgressThenAnswersAtOnce) {
  Reply r = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(fs::path(r.value["posePath"].get<std::string>()), model_dir() / kPoseModelFile);
  EXPECT_EQ(fs::path(r.value["layoutPath"].get<std::string>()), model_dir() / kLayoutModelFile);
  EXPECT_EQ(fixtures::read_file(model_dir() / kPoseModelFile), std::vector<uint8_t>(kPose, 'p'));
  EXPECT_FALSE(fs::exists(model_dir() / (std::string(kPoseModelFile) + ".partial")));
  auto events = progress();
  // Two is the least possible, one event for each file; how many more there are depends on how the
  // body is split into chunks.
  ASSERT_GE(events.size(), 2u);
  uint64_t last = 0;
  for (const auto& e : events) {
    std::vector<std::string> keys;
    for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
    // The expected order is not alphabetical, which would put "file" before "total", so this also
    // fails if the JSON type sorts its keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"bytesWritten", "total", "file"}));
    EXPECT_EQ(e["total"].get<uint64_t>(), kPose + kLayout);
    uint64_t written = e["bytesWritten"].get<uint64_t>();
    // Strictly greater, starting from 0: an event for zero bytes, a repeated value or a restart at
    // the second file would fail.
    EXPECT_GT(written, last);
    const std::string file = e["file"].get<std::string>();
    // The boundary belongs to pose: 3000 is the last pose value and 3001 the first that must say
    // "layout".
    EXPECT_TRUE(written <= kPose ? file == "pose" : file == "layout") << written << " " << file;
    last = written;
  }
  EXPECT_EQ(last, kPose + kLayout);
  EXPECT_EQ(count("/hub/pose.onnx") + count("/hub/layout.onnx"), 0);
  EXPECT_TRUE(recognition_models_cached({{"poseSize", kPose}, {"layoutSize", kLayout}}, host.ctx).value.get<bool>());

  // Present at the exact sizes: no request and no event.
  size_t before = host.events.snapshot().size();
  Reply again = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(host.events.snapshot().size(), before);
  EXPECT_EQ(count("/m/pose.onnx"), 1);
  EXPECT_EQ(count("/m/layout.onnx"), 1);
}

// With a digest configured, a file of the right length can still be rejected, and then neither the
// final name nor the partial file may remain.
TEST_F(Provisioning, ADigestFromTheDeploymentIsCheckedBeforeTheModelTakesItsName) {
  fs::path copy = tmp.path() / "layout-copy";
  fixtures::write_file(copy, std::vector<uint8_t>(kLayout, 'l'));
  auto layout_sha = cdn::file_sha256_hex(copy);
  ASSERT_TRUE(layout_sha);
  cdn::NetConfig c = cdn::net_config();
  // The layout digest is computed from an identical local file, while the pose digest has the
  // length of a SHA-256 in hex but the wrong value. The failure must therefore name pose.
  c.file_digests = {{kLayoutModelFile, *layout_sha}, {kPoseModelFile, std::string(64, 'a')}};
  cdn::set_net_config_for_tests(c);
  Reply r = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  EXPECT_FALSE(r.ok);
  // rfind with position 0 matches only at the start, so this is a prefix test. The rest of the
  // message is left open.
  EXPECT_EQ(r.error.rfind("Downloaded pose SHA-256 ", 0), 0u) << r.error;
  EXPECT_FALSE(fs::exists(model_dir() / kPoseModelFile));
  EXPECT_FALSE(fs::exists(model_dir() / (std::string(kPoseModelFile) + ".partial")));
  // The pose digest put right: both models pass their checks.
  fixtures::write_file(copy, std::vector<uint8_t>(kPose, 'p'));
  c.file_digests[kPoseModelFile] = *cdn::file_sha256_hex(copy);
  cdn::set_net_config_for_tests(c);
  r = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(fs::exists(model_dir() / kLayoutModelFile));
}

// The stored layout has 69999 bytes, one too few, so it counts as absent, while the pose file is
// accepted as it is.
TEST_F(Provisioning, FileOneByteShortIsDownloadedAgainAndLayoutProgressStartsAfterPose) {
  fs::create_directories(model_dir());
  fixtures::write_file(model_dir() / kPoseModelFile, std::vector<uint8_t>(kPose, 'p'));
  fixtures::write_file(model_dir() / kLayoutModelFile, std::vector<uint8_t>(kLayout - 1, 'x'));
  EXPECT_FALSE(recognition_models_cached({{"poseSize", kPose}, {"layoutSize", kLayout}}, host.ctx).value.get<bool>());
  Reply r = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(count("/m/pose.onnx"), 0);
  // The old file was filled with 'x', so matching 'l' throughout shows a full replacement and not
  // one byte appended.
  EXPECT_EQ(fixtures::read_file(model_dir() / kLayoutModelFile), std::vector<uint8_t>(kLayout, 'l'));
  auto events = progress();
  ASSERT_FALSE(events.empty());
  // Pose was not downloaded, yet its 3000 bytes count as done, so the first layout event must
  // already be above 3000.
  EXPECT_GT(events.front()["bytesWritten"].get<uint64_t>(), kPose);
  EXPECT_EQ(events.back()["bytesWritten"].get<uint64_t>(), kPose + kLayout);
}

// Three pose files compete: 3001 bytes in the resource folder, 3000 bytes in a nested resource
// folder and 3000 bytes in the download folder. The search has to pass over the first and go on
// looking.
TEST_F(Provisioning, ResourceCopies) {
  const fs::path res = host.ctx.paths.resource_dir;
  fs::create_directories(res / "resources");
  fs::create_directories(res / "_up_" / "resources");
  fixtures::write_file(res / kPoseModelFile, std::vector<uint8_t>(kPose + 1, 'w'));  // wrong size: ignored
  fixtures::write_file(res / "_up_" / "resources" / kPoseModelFile, std::vector<uint8_t>(kPose, 'r'));
  fs::create_directories(model_dir());
  fixtures::write_file(model_dir() / kPoseModelFile, std::vector<uint8_t>(kPose, 'd'));
  Reply r = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  ASSERT_TRUE(r.ok) << r.error;
  // The resource copy of the right size wins over the downloaded one.
  EXPECT_EQ(fs::path(r.value["posePath"].get<std::string>()), res / "_up_" / "resources" / kPoseModelFile);
  EXPECT_EQ(count("/m/pose.onnx"), 0);
  auto events = progress();
  ASSERT_FALSE(events.empty());
  EXPECT_GT(events.front()["bytesWritten"].get<uint64_t>(), kPose);  // layout offset is the pose size
  EXPECT_TRUE(model_ready(host.ctx.paths, kPoseModelFile, kPose));
  // 3002 matches neither the 3001-byte nor the 3000-byte copy, so a near miss in size must give no
  // result.
  EXPECT_FALSE(bundled_model(host.ctx.paths, kPoseModelFile, kPose + 2).has_value());
}

// Separates failures that lead to the fallback, such as an HTTP error or a refused redirect, from
// those that end the attempt, such as a body of the wrong length. The request counts make the
// difference visible.
TEST_F(Provisioning, FallbackAndFailureTexts) {
  struct Case {
    const char* name;
    json args;
    std::string error_prefix;  // "" = success
    // Lists just the paths that matter to the case. A count of 0 demands that the path was not
    // requested; paths left out are not checked.
    std::map<std::string, int> expected_requests;
  } cases[] = {
      {"primary 404 uses the fallback once",
       args("/m/missing.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"),
       "",
       {{"/m/missing.onnx", 1}, {"/hub/pose.onnx", 1}}},
      {"fallback 404",
       args("/m/missing.onnx", "/hub/missing.onnx", "/m/layout.onnx", "/hub/layout.onnx"),
       "model HTTP error: HTTP 404 Not Found",
       {{"/m/missing.onnx", 1}, {"/hub/missing.onnx", 1}, {"/m/layout.onnx", 0}}},
      {"size mismatch",
       args("/m/short.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx", 2048),
       "Downloaded pose size 1024 ≠ 2048",
       {{"/m/short.onnx", 1}, {"/hub/pose.onnx", 0}}},
      {"a body longer than the model stops before it is written past the size",
       args("/m/long.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"),
       "Downloaded pose is larger than 3000 bytes",
       {{"/m/long.onnx", 1}, {"/hub/pose.onnx", 0}}},
      {"redirects on the allow-list are followed hop by hop",
       args("/r/pose.onnx", "/hub/missing.onnx", "/m/layout.onnx", "/hub/layout.onnx"),
       "",
       {{"/r/pose.onnx", 1}, {"/r/pose-2.onnx", 1}, {"/m/pose.onnx", 1}, {"/hub/missing.onnx", 0}}},
      {"a redirect off the allow-list is refused and the fallback is tried",
       args("/r/away.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"),
       "",
       {{"/r/away.onnx", 1}, {"/hub/pose.onnx", 1}}},
      {"a redirect to plain http is refused",
       args("/r/plain.onnx", "/r/plain.onnx", "/m/layout.onnx", "/hub/layout.onnx"),
       "model download failed: redirect refused: ",
       {{"/r/plain.onnx", 2}, {"/m/pose.onnx", 0}}},
      {"at most five redirects",
       args("/r/loop.onnx", "/r/loop.onnx", "/m/layout.onnx", "/hub/layout.onnx"),
       "model download failed: too many redirects",
       {{"/r/loop.onnx", 12}}},
  };
  // In the loop case primary and fallback are the same URL. Each attempt makes the first request
  // plus five redirects, 6 in total, so two attempts give 12. The plain-http case stops at its
  // first redirect, so its two attempts give 2.
  for (auto& c : cases) {
    // Without this, a model stored by an earlier successful case would be reused and the next case
    // would send no pose request.
    fs::remove_all(model_dir());
    {
      std::lock_guard lock(mutex);
      requests.clear();
    }
    Reply r = recognition_ensure_models(c.args, host.ctx);
    if (c.error_prefix.empty()) {
      EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
    } else {
      ASSERT_FALSE(r.ok) << c.name;
      EXPECT_EQ(r.error.rfind(c.error_prefix, 0), 0u) << c.name << ": " << r.error;
      EXPECT_FALSE(fs::exists(model_dir() / kPoseModelFile)) << c.name;
      EXPECT_FALSE(fs::exists(model_dir() / (std::string(kPoseModelFile) + ".partial"))) << c.name;
    }
    // Runs for successes and failures alike, since a correct reply could still hide an extra or
    // missing request.
    for (auto& [path, n] : c.expected_requests) EXPECT_EQ(count(path), n) << c.name << " " << path;
  }
}

// Checks the URLs given by the caller, before any redirect is involved: pose breaks the scheme
// rule and layout the host rule.
TEST_F(Provisioning, UrlsMustBeHttpsOnTheAllowList) {
  json a = args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx");
  // A refused primary counts as a failed request: the fallback is tried.
  a["poseUrl"] = "http://localhost:1/m/pose.onnx";
  a["layoutUrl"] = "https://models.example.org/layout.onnx";
  Reply r = recognition_ensure_models(a, host.ctx);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(count("/hub/pose.onnx"), 1);
  EXPECT_EQ(count("/hub/layout.onnx"), 1);
  // Removes the models just fetched; otherwise the next call would find them and not look at the
  // URLs at all.
  fs::remove_all(model_dir());
  // Now both pose URLs are refused. The reported error is the one from the fallback, the last
  // attempt made.
  a["poseFallbackUrl"] = "https://models.example.org/pose.onnx";
  Reply refused = recognition_ensure_models(a, host.ctx);
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "model download failed: host not allowed: models.example.org");
  // A fallback that cannot be reached at all: the transport's cause follows the prefix.
  a["poseFallbackUrl"] = "https://localhost:1/pose.onnx";
  Reply unreachable = recognition_ensure_models(a, host.ctx);
  ASSERT_FALSE(unreachable.ok);
  EXPECT_EQ(unreachable.error.rfind("model download failed: ", 0), 0u) << unreachable.error;
  // The prefix alone would pass the check above, so this requires some text after it without
  // fixing the transport's wording.
  EXPECT_GT(unreachable.error.size(), std::string("model download failed: ").size());
  EXPECT_FALSE(fs::exists(model_dir() / kPoseModelFile));
}

// A body that breaks off: the transport's text, no fallback, and the partial file waits for the next attempt,
// which removes it.
TEST_F(Provisioning, BodyCutOffKeepsThePartialFileUntilTheNextAttempt) {
  Reply r = recognition_ensure_models(args("/m/cut.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  ASSERT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  // Failures reported before the body arrives begin with "model download failed" or "model HTTP
  // error". The absence of "model " shows that this one came through without either prefix.
  EXPECT_EQ(r.error.find("model "), std::string::npos) << r.error;
  EXPECT_EQ(count("/hub/pose.onnx"), 0);
  const fs::path partial = model_dir() / (std::string(kPoseModelFile) + ".partial");
  // Exactly the 1000 bytes the server sent before it dropped the connection.
  EXPECT_EQ(fs::file_size(partial), 1000u);
  EXPECT_FALSE(fs::exists(model_dir() / kPoseModelFile));

  Reply again = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/layout.onnx", "/hub/layout.onnx"), host.ctx);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_EQ(fs::file_size(model_dir() / kPoseModelFile), kPose);
}

// The two models are stored independently: pose is complete before layout fails, and the failure
// does not roll it back.
TEST_F(Provisioning, PoseStaysWhenLayoutFails) {
  Reply r = recognition_ensure_models(args("/m/pose.onnx", "/hub/pose.onnx", "/m/missing.onnx", "/hub/missing.onnx"), host.ctx);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error, "model HTTP error: HTTP 404 Not Found");
  EXPECT_EQ(fs::file_size(model_dir() / kPoseModelFile), kPose);
}

// The whole road: models provisioned by the host, an image staged and cropped, then recognised.
TEST_F(Provisioning, RecognizeAcceptsOnlyProvisionedModelsAndStagedImages) {
  // Loaded sessions outlive a single call, so both ends of the test clear them to keep other
  // tests' models out and these temporary paths from staying behind.
  testing_hooks::reset_sessions();
  fs::create_directories(model_dir());
  // Read in pairs, the corners are (160,140), (352,140), (160,372) and (352,372): top left, top
  // right, bottom left, bottom right. The same arrays feed the pose model and the drawn photo.
  const std::array<int, 4> xb = {160, 352, 160, 352}, yb = {140, 140, 372, 372};
  otm::write_pose_model(model_dir() / kPoseModelFile, otm::simcc_bins(xb, {1, 1, 1, 1}), otm::simcc_bins(yb, {1, 1, 1, 1}));
  otm::write_layout_model(model_dir() / kLayoutModelFile,
                          otm::layout_logits({"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p", ".........",
                                              ".........", "P.P.P.P.P", ".C.....C.", ".........", "RNBAKABNR"}));
  const std::string pose = (model_dir() / kPoseModelFile).string(), layout = (model_dir() / kLayoutModelFile).string();
  auto photo = fixtures::board_photo(640, 640, xb, yb, {{3, 3}});
  Reply saved = recognition_save_cropped_image({{"bytes", fixtures::jpeg(photo.image)}}, host.ctx);
  ASSERT_TRUE(saved.ok) << saved.error;
  const std::string image = saved.value.get<std::string>();

  Reply ok = recognize_xiangqi_board({{"posePath", pose}, {"layoutPath", layout}, {"imagePath", image}}, host.ctx);
  ASSERT_TRUE(ok.ok) << ok.error;
  // The reply keeps the result's key order all the way out.
  const std::string text = ok.value.dump();
  size_t at = 0;
  for (const char* key : {"layout", "scores", "corners", "processingTimeMs", "cellLuma", "cellRedness"}) {
    size_t found = text.find(std::string("\"") + key + "\":");
    ASSERT_NE(found, std::string::npos) << key;
    // Searching for each key from the beginning and requiring rising positions checks the order in
    // the serialized text, which a lookup by key could not show.
    EXPECT_GE(found, at) << key;
    at = found;
  }
  EXPECT_EQ(ok.value["corners"][0].dump().rfind("{\"x\":", 0), 0u);
  EXPECT_EQ(ok.value["layout"][9][4], "K");
  EXPECT_EQ(ok.value["layout"][0][4], "k");
  // Cell (3,3) is the one passed to board_photo above, so this ties the measured redness to a
  // known place in the picture.
  EXPECT_GT(ok.value["cellRedness"][3][3].get<double>(), 0.3);

  fs::path elsewhere = tmp.path() / "elsewhere.onnx";
  // The same bytes under another path: acceptance depends on where the model lies, not on its
  // content.
  fs::copy_file(pose, elsewhere);
  fs::path outside_image = tmp.path() / "photo.jpg";
  fixtures::write_file(outside_image, fixtures::jpeg(photo.image));
  struct Case {
    std::string pose, layout, image, error;
  } cases[] = {
      {elsewhere.string(), layout, image, "model path not provisioned by the host: " + elsewhere.string()},
      {layout, pose, image, "model path not provisioned by the host: " + layout},  // roles swapped
      {pose, layout, outside_image.string(), "image_unreadable: path is outside the staging folder"},
  };
  // In each case one rule is broken while the inputs checked before it are valid. With the roles
  // swapped, the error names the layout file because it was given as posePath.
  for (const auto& c : cases) {
    Reply r = recognize_xiangqi_board({{"posePath", c.pose}, {"layoutPath", c.layout}, {"imagePath", c.image}}, host.ctx);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
  testing_hooks::reset_sessions();
}

}  // namespace
}  // namespace brenquist::recognition
