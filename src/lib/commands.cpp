/*
 * Defines which commands the page may name and turns their JSON arguments into checked values. A
 * caller finds a command's definition by name and hands it to the decoder together with the raw
 * arguments. The decoder walks the declared arguments in order, converts each by its type and
 * stops at the first failure, with a message that names the argument and the command. The table is
 * built once and not changed afterwards, so definitions may be held by pointer.
 */
#include "lib/commands.h"

#include <algorithm>

namespace brenquist {

// In an argument, a third field of true marks it optional. The order of the arguments in a row
// matters, because it decides which error is reported when several are wrong.
const std::vector<CommandDef>& command_table() {
  using enum ArgType;
  static const std::vector<CommandDef> table = {
      {"kv_get", RunKind::Async, {{"key", String}}},
      {"kv_set", RunKind::Async, {{"key", String}, {"value", String}}},
      {"kv_remove", RunKind::Async, {{"key", String}}},
      {"http_get_bytes", RunKind::Async, {{"url", String}, {"headers", StringMap, true}}},
      {"http_read_cdn_chunk", RunKind::Sync, {{"id", U64}, {"offset", U64}}},
      {"recognition_models_cached", RunKind::Sync, {{"poseSize", U64}, {"layoutSize", U64}}},
      {"recognition_ensure_models",
       RunKind::Async,
       {{"poseUrl", String},
        {"poseFallbackUrl", String},
        {"poseSize", U64},
        {"layoutUrl", String},
        {"layoutFallbackUrl", String},
        {"layoutSize", U64}}},
      {"recognition_paste_clipboard_image", RunKind::Async, {}},
      {"recognition_stage_image", RunKind::Sync, {{"sourcePath", String}}},
      {"recognition_read_image", RunKind::Sync, {{"path", String}}},
      {"recognition_save_cropped_image", RunKind::Sync, {{"bytes", Bytes}}},
      {"recognize_xiangqi_board", RunKind::Async, {{"posePath", String}, {"layoutPath", String}, {"imagePath", String}}},
      {"pikafish_ensure_nnue", RunKind::Async, {{"url", String}, {"expectedSize", U64}}},
      {"pikafish_start", RunKind::Async, {}},
      {"pikafish_send", RunKind::Sync, {{"line", String}}},
      {"pikafish_set_network_path", RunKind::Sync, {{"path", String}}},
      {"pikafish_stop", RunKind::Async, {}},
      // Beyond the engine's commands: saving a board picture into the Downloads folder.
      {"board_image_save", RunKind::Async, {{"fileName", String}, {"pngBase64", String}}},
      // Record folders for user-book imports, listed and read by the host.
      {"folder_list_files", RunKind::Async, {{"folder", String}}},
      {"folder_read_file", RunKind::Async, {{"folder", String}, {"path", Bytes}}},
  };
  return table;
}

// The pointer goes into the static table and stays valid until the program's statics are
// destroyed.
const CommandDef* find_command(std::string_view name) {
  const auto& table = command_table();
  auto it = std::find_if(table.begin(), table.end(), [&](const CommandDef& c) { return c.name == name; });
  return it == table.end() ? nullptr : &*it;
}

std::string describe_json_value(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::string:
      // The dump adds the quotes and escapes. Invalid UTF-8 is replaced, because the default
      // handler would throw while an error message is being built.
      return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    case json::value_t::array:
    case json::value_t::binary:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

namespace {

// The number 5 in place of a string gives "invalid type: integer `5`, expected a string".
std::string invalid_type(const json& v, std::string_view expected) {
  return "invalid type: " + describe_json_value(v) + ", expected " + std::string(expected);
}

// Decodes an unsigned integer of at most `max`; `what` is the type named in errors ("u64", "u8").
bool decode_unsigned(const json& v, std::uint64_t max, std::string_view what, json& out, std::string& error) {
  // The parser stores non-negative integers as unsigned, so parsed input takes this branch.
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > max) {
      error = "invalid value: integer `" + v.dump() + "`, expected " + std::string(what);
      return false;
    }
    out = n;
    return true;
  }
  // A non-negative number can still be stored as signed, for example in JSON built from a C++ int.
  // It is accepted and stored as unsigned.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
    if (static_cast<std::uint64_t>(v.get<std::int64_t>()) > max) {
      error = "invalid value: integer `" + v.dump() + "`, expected " + std::string(what);
      return false;
    }
    out = static_cast<std::uint64_t>(v.get<std::int64_t>());
    return true;
  }
  if (v.is_number_integer()) {  // negative
    // A negative number has the right kind but is out of range, so it is called an invalid value
    // and not an invalid type.
    error = "invalid value: integer `" + v.dump() + "`, expected " + std::string(what);
    return false;
  }
  // Floating point ends here even when it is whole: 5.0 is refused.
  error = invalid_type(v, what);
  return false;
}

// Writes to out only on success; on failure it sets error and leaves out as it was.
bool decode_one(const ArgDef& def, const json& v, json& out, std::string& error) {
  switch (def.type) {
    case ArgType::String:
      if (!v.is_string()) {
        error = invalid_type(v, "a string");
        return false;
      }
      out = v;
      return true;
    case ArgType::U64:
      return decode_unsigned(v, UINT64_MAX, "u64", out, error);
    case ArgType::Bytes: {
      if (!v.is_array()) {
        error = invalid_type(v, "a sequence");
        return false;
      }
      // Collected aside, so that a bad item leaves out untouched. An item of 256 fails with
      // "invalid value: integer `256`, expected u8".
      json bytes = json::array();
      for (const auto& item : v) {
        json b;
        if (!decode_unsigned(item, 255, "u8", b, error)) return false;
        bytes.push_back(std::move(b));
      }
      out = std::move(bytes);
      return true;
    }
    case ArgType::StringMap: {
      if (!v.is_object()) {
        error = invalid_type(v, "a map");
        return false;
      }
      // All values are checked before the map is copied whole. The error describes the bad value
      // but not its key.
      for (const auto& [k, item] : v.items()) {
        if (!item.is_string()) {
          error = invalid_type(item, "a string");
          return false;
        }
      }
      out = v;
      return true;
    }
  }
  error = "unknown argument type";
  return false;
}

}  // namespace

DecodedArgs decode_args(const CommandDef& def, const json& args) {
  DecodedArgs result;
  static const json empty = json::object();
  // Arguments that are not an object count as an empty one: a command without required arguments
  // still succeeds, and any other reports its first required key as missing.
  const json& object = args.is_object() ? args : empty;
  for (const auto& arg : def.args) {
    const std::string key(arg.key);
    // Drops what was decoded so far, so a failed result carries no partial arguments.
    auto fail = [&](const std::string& cause) {
      result.ok = false;
      result.args = json::object();
      result.error = "invalid args `" + key + "` for command `" + std::string(def.name) + "`: " + cause;
      return result;
    };
    auto it = object.find(key);
    // Null counts as absent only for an optional argument. For a required one it goes on to
    // decode_one, which reports "invalid type: null, expected a string" or the like.
    if (it == object.end() || (arg.optional && it->is_null())) {
      if (arg.optional) continue;
      return fail("command " + std::string(def.name) + " missing required key " + key);
    }
    json value;
    std::string error;
    if (!decode_one(arg, *it, value, error)) return fail(error);
    // Only declared keys are copied, so whatever else the page sent does not reach the result.
    result.args[key] = std::move(value);
  }
  return result;
}

}  // namespace brenquist
