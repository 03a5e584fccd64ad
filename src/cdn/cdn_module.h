// The downloads module: registers the blob store and the bodies of http_get_bytes and http_read_cdn_chunk.
#pragma once

#include "lib/host_api.h"

namespace brenquist::cdn {

// Registers CdnBlobs (empty, next id 1).
void register_state(ManagedState& state);

// Sets the bodies of http_get_bytes (async) and http_read_cdn_chunk (sync).
void install_commands(CommandRegistry& registry);

// The bodies themselves, for tests and for the dispatcher's table.
Reply http_get_bytes(const json& args, HostContext& ctx);
Reply http_read_cdn_chunk(const json& args, HostContext& ctx);

// Content bodies must arrive within 20 s.
inline constexpr long kContentTimeoutSeconds = 20;

}  // namespace brenquist::cdn
