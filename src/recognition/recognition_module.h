// Board recognition on the host: the six recognition commands and recognize_xiangqi_board.
#pragma once

#include "lib/host_api.h"

namespace brenquist::recognition {

// Nothing to register: the model sessions live in a process-wide cache of their own.
void register_state(ManagedState& state);

// Sets the bodies of recognition_models_cached, recognition_ensure_models,
// recognition_paste_clipboard_image, recognition_stage_image, recognition_read_image,
// recognition_save_cropped_image and recognize_xiangqi_board.
void install_commands(CommandRegistry& registry);

// Called once the application has ended: the staged images are removed.
void on_exit(const HostContext& ctx);

// The bodies, for tests.
Reply recognition_models_cached(const json& args, HostContext& ctx);
Reply recognition_ensure_models(const json& args, HostContext& ctx);
Reply recognition_paste_clipboard_image(const json& args, HostContext& ctx);
Reply recognition_stage_image(const json& args, HostContext& ctx);
Reply recognition_read_image(const json& args, HostContext& ctx);
Reply recognition_save_cropped_image(const json& args, HostContext& ctx);
Reply recognize_xiangqi_board(const json& args, HostContext& ctx);

}  // namespace brenquist::recognition
