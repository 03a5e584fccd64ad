/*
 * Connects the dispatcher's commands to the HTTPS client and the blob store. A download is checked
 * against the allow-list, collected whole in memory and then moved into the store, and the caller
 * gets an id and a total with which it reads the chunks. The store must be registered in the state
 * before either command runs.
 */
#include "cdn/cdn_module.h"

#include <limits>

#include "cdn/blobs.h"
#include "cdn/https_client.h"

namespace brenquist::cdn {

void register_state(ManagedState& state) { state.emplace<CdnBlobs>(); }

Reply http_get_bytes(const json& args, HostContext& ctx) {
  const std::string url = args.at("url").get<std::string>();
  auto checked = check_download_url(url);
  if (!checked) return Reply::fail(checked.error());

  Headers headers;
  if (auto it = args.find("headers"); it != args.end() && it->is_object()) {
    for (const auto& [name, value] : it->items()) {
      if (name.empty()) continue;  // a pair without a name is left out
      headers.emplace_back(name, value.get<std::string>());  // the dispatcher checked: strings only
    }
  }

  auto client = https_client(kContentTimeoutSeconds);
  if (!client) return Reply::fail(client.error());

  std::vector<std::uint8_t> body;
  // The body is gathered outside the store, so its lock is not held during the transfer and a
  // failed download leaves no entry behind. Both callbacks return true, so this transfer is never
  // stopped from here.
  auto outcome = client->get(
      checked->url, headers,
      [&](long, std::optional<std::uint64_t> length) {
        // Reserve what the server announced, within reason: the length is only a hint.
        if (length && *length <= (std::uint64_t{256} << 20)) body.reserve(static_cast<std::size_t>(*length));
        return true;
      },
      [&](const char* data, std::size_t n) {
        body.insert(body.end(), reinterpret_cast<const std::uint8_t*>(data),
                    reinterpret_cast<const std::uint8_t*>(data) + n);
        return true;
      });
  if (!outcome.ok()) return Reply::fail(outcome.message("CDN request failed: ", "CDN body failed: "));

  // An empty body is not stored. Id 0 cannot clash with a stored one, since the store counts from
  // 1.
  if (body.empty()) return Reply::of(json{{"id", 0}, {"total", 0}});
  // The size is taken before the move below empties body.
  const std::uint64_t total = body.size();
  auto id = ctx.state->get<CdnBlobs>().insert(std::move(body));
  if (!id) return Reply::fail(id.error());
  return Reply::of(json{{"id", *id}, {"total", total}});
}

Reply http_read_cdn_chunk(const json& args, HostContext& ctx) {
  const auto id = args.at("id").get<std::uint64_t>();
  const auto offset = args.at("offset").get<std::uint64_t>();
  auto chunk = ctx.state->get<CdnBlobs>().read_chunk(id, offset);
  if (!chunk) return Reply::fail(chunk.error());
  return Reply::of(std::move(*chunk));
}

void install_commands(CommandRegistry& registry) {
  registry.set_body("http_get_bytes", &http_get_bytes);
  registry.set_body("http_read_cdn_chunk", &http_read_cdn_chunk);
}

}  // namespace brenquist::cdn
