// The host's command table and the decoding of command arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/host_api.h"

namespace brenquist {

enum class ArgType {
  String,     // a JSON string
  U64,        // a JSON number holding an unsigned 64-bit integer
  Bytes,      // a JSON array of integers 0-255
  StringMap,  // a JSON object of string to string
};

struct ArgDef {
  std::string_view key;
  ArgType type;
  bool optional = false;  // absent or null means "not given"
};

enum class RunKind { Sync, Async };

struct CommandDef {
  std::string_view name;
  RunKind kind;
  std::vector<ArgDef> args;  // in decoding order
};

// The host commands: the fixed 17, then board_image_save (board pictures into the Downloads folder) and
// folder_list_files, folder_read_file (record folders for imports).
const std::vector<CommandDef>& command_table();

// Exact, case-sensitive lookup; nullptr when the name is not a host command.
const CommandDef* find_command(std::string_view name);

struct DecodedArgs {
  bool ok = true;
  json args = json::object();  // the decoded arguments (optional ones only when given)
  std::string error;           // "invalid args `K` for command `C`: ..." when !ok
};

// Decodes the arguments in table order; the first failure ends decoding. Keys the command does not name
// are ignored.
DecodedArgs decode_args(const CommandDef& def, const json& args);

// The decoder's description of a JSON value ("string \"x\"", "integer `5`", "null", ...).
std::string describe_json_value(const json& value);

}  // namespace brenquist
