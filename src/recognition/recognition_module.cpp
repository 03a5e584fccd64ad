/*
 * Puts the recognition functions behind named commands: each body takes its arguments from JSON,
 * calls the staging, model or pipeline code and turns the outcome into a Reply. A pasted, staged
 * or cropped picture ends up in the staging folder, and the path in the reply is what the read and
 * recognize commands take later. Arguments are fetched with at() and get, which throw on a missing
 * or mistyped value, and those calls sit outside the try blocks, so such an exception leaves the
 * body.
 */
#include "recognition/recognition_module.h"

#include <exception>

#include "recognition/clipboard.h"
#include "recognition/models.h"
#include "recognition/pipeline.h"
#include "recognition/staging.h"

namespace brenquist::recognition {

// The success value is moved into json, so T must convert to it; an error keeps its text
// unchanged.
template <class T>
static Reply to_reply(Outcome<T> o) {
  if (!o) return Reply::fail(o.error());
  return Reply::of(json(std::move(*o)));
}

void register_state(ManagedState&) {}

Reply recognition_models_cached(const json& args, HostContext& ctx) {
  return Reply::of(models_cached(ctx.paths, args.at("poseSize").get<uint64_t>(), args.at("layoutSize").get<uint64_t>()));
}

Reply recognition_ensure_models(const json& args, HostContext& ctx) { return to_reply(ensure_models(ctx, args)); }

Reply recognition_stage_image(const json& args, HostContext& ctx) {
  return to_reply(stage_image(ctx, args.at("sourcePath").get<std::string>()));
}

Reply recognition_read_image(const json& args, HostContext& ctx) {
  return to_reply(read_staged_image(ctx, args.at("path").get<std::string>()));
}

Reply recognition_save_cropped_image(const json& args, HostContext& ctx) {
  return to_reply(save_cropped_image(ctx, args.at("bytes").get<std::vector<uint8_t>>()));
}

Reply recognition_paste_clipboard_image(const json&, HostContext& ctx) {
  // The folder is settled first, so a failure here costs no trip to the main thread.
  auto dir = recognition_temp_dir(ctx.paths.temp_dir);
  if (!dir) return Reply::fail(dir.error());
  if (!ctx.main) return Reply::fail("main thread unavailable");
  try {
    // Only the bytes are read on the main thread; the picture is checked and decoded here.
    Outcome<std::vector<uint8_t>> bytes = ctx.main->call([] { return read_clipboard_image(); });
    if (!bytes) return Reply::fail(bytes.error());
    return to_reply(save_clipboard_image(*bytes, *dir));
  } catch (const std::exception& e) {
    return Reply::fail(e.what());
  }
}

Reply recognize_xiangqi_board(const json& args, HostContext& ctx) {
  const std::string pose_path = args.at("posePath").get<std::string>();
  const std::string layout_path = args.at("layoutPath").get<std::string>();
  const std::string image_path = args.at("imagePath").get<std::string>();
  // Only model files that the host provisioned itself are loaded.
  if (!is_provisioned_model_path(ctx.paths, kPoseModelFile, pose_path))
    return Reply::fail("model path not provisioned by the host: " + pose_path);
  if (!is_provisioned_model_path(ctx.paths, kLayoutModelFile, layout_path))
    return Reply::fail("model path not provisioned by the host: " + layout_path);
  // The staged file is read before the pool is involved, so the job receives bytes and never opens
  // the picture's path itself.
  auto bytes = read_image_for_recognition(ctx, image_path);
  if (!bytes) return Reply::fail(bytes.error());
  if (!ctx.blocking) return Reply::fail("blocking pool unavailable");
  try {
    // The job owns its inputs: the bytes are moved in and the two paths copied, so nothing in it
    // refers to this stack frame. This thread then waits in get(), and an exception from either
    // call becomes the error text.
    auto future = ctx.blocking->submit([data = std::move(*bytes), pose_path, layout_path] {
      return recognize_xiangqi_board_sync(data, pose_path, layout_path);
    });
    auto result = future.get();
    if (!result) return Reply::fail(result.error());
    return Reply::of(json(std::move(*result)));
  } catch (const std::exception& e) {
    return Reply::fail(e.what());
  }
}

void install_commands(CommandRegistry& registry) {
  registry.set_body("recognition_models_cached", recognition_models_cached);
  registry.set_body("recognition_ensure_models", recognition_ensure_models);
  registry.set_body("recognition_paste_clipboard_image", recognition_paste_clipboard_image);
  registry.set_body("recognition_stage_image", recognition_stage_image);
  registry.set_body("recognition_read_image", recognition_read_image);
  registry.set_body("recognition_save_cropped_image", recognition_save_cropped_image);
  registry.set_body("recognize_xiangqi_board", recognize_xiangqi_board);
}

// This must be the same temp_dir the commands staged under, because the folder's name is derived
// from it again.
void on_exit(const HostContext& ctx) { remove_staged_files(ctx.paths.temp_dir); }

}  // namespace brenquist::recognition
