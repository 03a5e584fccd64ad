/*
 * Checks the table of host commands and the decoding of their arguments. find_command looks a name
 * up in the table; decode_args then takes the definition it found and the call's JSON, and gives
 * either the kept arguments or an error text. The error texts are compared whole, so a change of
 * wording in the decoder has to be made here too.
 */
#include <gtest/gtest.h>

#include "lib/commands.h"

namespace brenquist {
namespace {

// The size check catches a command added without a line here, and the loop catches one that is
// missing, renamed or of another kind. Adding a command therefore means adding it to this list
// with its kind.
TEST(CommandTable, HoldsTheSeventeenCommandsAndThePictureSaveWithTheirKinds) {
  const std::vector<std::pair<std::string, RunKind>> expected = {
      {"kv_get", RunKind::Async},
      {"kv_set", RunKind::Async},
      {"kv_remove", RunKind::Async},
      {"http_get_bytes", RunKind::Async},
      {"http_read_cdn_chunk", RunKind::Sync},
      {"recognition_models_cached", RunKind::Sync},
      {"recognition_ensure_models", RunKind::Async},
      {"recognition_paste_clipboard_image", RunKind::Async},
      {"recognition_stage_image", RunKind::Sync},
      {"recognition_read_image", RunKind::Sync},
      {"recognition_save_cropped_image", RunKind::Sync},
      {"recognize_xiangqi_board", RunKind::Async},
      {"pikafish_ensure_nnue", RunKind::Async},
      {"pikafish_start", RunKind::Async},
      {"pikafish_send", RunKind::Sync},
      {"pikafish_set_network_path", RunKind::Sync},
      {"pikafish_stop", RunKind::Async},
      {"board_image_save", RunKind::Async},
      {"folder_list_files", RunKind::Async},
      {"folder_read_file", RunKind::Async},
  };
  ASSERT_EQ(command_table().size(), expected.size());
  for (const auto& [name, kind] : expected) {
    const CommandDef* def = find_command(name);
    // Stops the test here, as the next line reads through the pointer.
    ASSERT_NE(def, nullptr) << name;
    EXPECT_EQ(def->kind, kind) << name;
  }
}

// Letter case, surrounding blanks and a hyphen for an underscore all make a different name. The
// empty name finds nothing, and neither does a plugin command, since those are not kept in this
// table.
TEST(CommandTable, MatchesNamesExactly) {
  for (const char* name : {"KV_GET", "Kv_get", "kv_get ", " kv_get", "kv-get", "", "plugin:app|version"})
    EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
}

// The arguments are kept as JSON text, parsed in the test, so a case can also hold something other
// than an object, such as null.
struct DecodeCase {
  const char* command;
  const char* args;
  const char* error;  // "" when decoding succeeds
};

// GoogleTest calls this to show a failing case; the arguments are printed too, as many cases share
// a command.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.command << ' ' << c.args; }

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheArgumentErrorOfTheFirstFailingKey) {
  const auto& c = GetParam();
  const CommandDef* def = find_command(c.command);
  ASSERT_NE(def, nullptr);
  auto decoded = decode_args(*def, json::parse(c.args));
  // Success and an empty error text have to go together: a case with "" also demands ok, and a
  // case with a text demands that ok is false.
  EXPECT_EQ(decoded.ok, std::string(c.error).empty());
  EXPECT_EQ(decoded.error, c.error);
}

// A missing key, a value of the wrong type and a number out of range give different texts. For a
// u64, 1.5 is an invalid type but -1 an invalid value, while 18446744073709551615 (2^64 - 1) is
// the largest that passes; a u8 ends at 255, so 256 fails. Null as the whole argument set counts
// as having no keys, whereas null for the required "key" is a wrong type. A bad element inside
// "headers" or "bytes" is reported under the argument's name, without its position.
INSTANTIATE_TEST_SUITE_P(
    Table, Decoding,
    ::testing::Values(
        DecodeCase{"kv_get", R"({"key":"a"})", ""},
        DecodeCase{"kv_get", R"({"key":"a","value":"extra"})", ""},
        DecodeCase{"kv_get", R"({})", "invalid args `key` for command `kv_get`: command kv_get missing required key key"},
        DecodeCase{"kv_get", R"(null)", "invalid args `key` for command `kv_get`: command kv_get missing required key key"},
        DecodeCase{"kv_set", R"({"key":"a"})",
                   "invalid args `value` for command `kv_set`: command kv_set missing required key value"},
        DecodeCase{"kv_set", R"({"value":"v"})",
                   "invalid args `key` for command `kv_set`: command kv_set missing required key key"},
        DecodeCase{"kv_get", R"({"key":5})",
                   "invalid args `key` for command `kv_get`: invalid type: integer `5`, expected a string"},
        DecodeCase{"kv_get", R"({"key":null})",
                   "invalid args `key` for command `kv_get`: invalid type: null, expected a string"},
        DecodeCase{"http_read_cdn_chunk", R"({"id":"1","offset":0})",
                   "invalid args `id` for command `http_read_cdn_chunk`: invalid type: string \"1\", expected u64"},
        DecodeCase{"http_read_cdn_chunk", R"({"id":1})",
                   "invalid args `offset` for command `http_read_cdn_chunk`: command http_read_cdn_chunk missing "
                   "required key offset"},
        DecodeCase{"http_read_cdn_chunk", R"({"offset":0})",
                   "invalid args `id` for command `http_read_cdn_chunk`: command http_read_cdn_chunk missing "
                   "required key id"},
        DecodeCase{"http_read_cdn_chunk", R"({"id":-1,"offset":0})",
                   "invalid args `id` for command `http_read_cdn_chunk`: invalid value: integer `-1`, expected u64"},
        DecodeCase{"http_read_cdn_chunk", R"({"id":1.5,"offset":0})",
                   "invalid args `id` for command `http_read_cdn_chunk`: invalid type: floating point `1.5`, "
                   "expected u64"},
        DecodeCase{"http_read_cdn_chunk", R"({"id":18446744073709551615,"offset":0})", ""},
        DecodeCase{"http_get_bytes", R"({"url":"https://x"})", ""},
        DecodeCase{"http_get_bytes", R"({"url":"https://x","headers":null})", ""},
        DecodeCase{"http_get_bytes", R"({"url":"https://x","headers":{"a":"b"}})", ""},
        DecodeCase{"http_get_bytes", R"({"url":"https://x","headers":{"a":1}})",
                   "invalid args `headers` for command `http_get_bytes`: invalid type: integer `1`, expected a string"},
        DecodeCase{"http_get_bytes", R"({"url":"https://x","headers":["a"]})",
                   "invalid args `headers` for command `http_get_bytes`: invalid type: sequence, expected a map"},
        DecodeCase{"recognition_save_cropped_image", R"({"bytes":[0,1,255]})", ""},
        DecodeCase{"recognition_save_cropped_image", R"({"bytes":[0,256]})",
                   "invalid args `bytes` for command `recognition_save_cropped_image`: invalid value: integer `256`, "
                   "expected u8"},
        DecodeCase{"recognition_save_cropped_image", R"({"bytes":[-1]})",
                   "invalid args `bytes` for command `recognition_save_cropped_image`: invalid value: integer `-1`, "
                   "expected u8"},
        DecodeCase{"recognition_save_cropped_image", R"({"bytes":"AAEC"})",
                   "invalid args `bytes` for command `recognition_save_cropped_image`: invalid type: string "
                   "\"AAEC\", expected a sequence"},
        DecodeCase{"recognition_ensure_models",
                   R"({"poseUrl":"a","poseFallbackUrl":"b","poseSize":1,"layoutUrl":"c","layoutFallbackUrl":"d"})",
                   "invalid args `layoutSize` for command `recognition_ensure_models`: command "
                   "recognition_ensure_models missing required key layoutSize"},
        DecodeCase{"pikafish_start", R"({"anything":1})", ""},
        DecodeCase{"board_image_save", R"({"fileName":"a.png","pngBase64":"iVBO"})", ""},
        DecodeCase{"board_image_save", R"({"pngBase64":"iVBO"})",
                   "invalid args `fileName` for command `board_image_save`: command board_image_save missing required "
                   "key fileName"},
        DecodeCase{"board_image_save", R"({"fileName":"a.png","pngBase64":[137,80]})",
                   "invalid args `pngBase64` for command `board_image_save`: invalid type: sequence, expected a string"},
        DecodeCase{"pikafish_send", R"({"line":true})",
                   "invalid args `line` for command `pikafish_send`: invalid type: boolean `true`, expected a string"}));

// Null for an optional argument counts as absent: "headers" disappears instead of being kept as
// null, and the unknown "x" is dropped, so only "url" is left. A command body can therefore test
// for the key alone and need not handle null as well.
TEST(Decoding, KeepsOnlyTheNamedArgumentsAndDropsAbsentOptionals) {
  auto decoded = decode_args(*find_command("http_get_bytes"), json::parse(R"({"url":"u","headers":null,"x":1})"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.args, json::parse(R"({"url":"u"})"));
}

}  // namespace
}  // namespace brenquist
