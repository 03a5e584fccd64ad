#include "lib/bridge_message.h"

#include <gtest/gtest.h>

namespace brenquist {
namespace {

constexpr const char* kToken = "t0k3n";
const std::string kNotText = "invalid args: the value is not valid text (it holds a lone UTF-16 surrogate)";

TEST(BridgeMessage, ReadsTheCommandAndItsArguments) {
  BridgeMessage m = read_bridge_message(R"({"token":"t0k3n","cmd":"kv_get","args":{"key":"a"}})", kToken);
  ASSERT_TRUE(m.ok()) << m.error;
  EXPECT_EQ(m.cmd, "kv_get");
  EXPECT_EQ(m.args, json({{"key", "a"}}));
  EXPECT_EQ(read_bridge_message(R"({"token":"t0k3n","cmd":"x"})", kToken).args, json::object());
}

TEST(BridgeMessage, RefusalsSayWhy) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string foreign(kForeignCallRefusal);
  for (const Case& c : std::vector<Case>{
           // What the bridge script sends for a value holding a lone surrogate (JSON.stringify escapes it).
           {R"({"token":"t0k3n","cmd":"kv_set","args":{"key":"a","value":"x\ud800y"}})", kNotText},
           {R"({"token":"t0k3n","cmd":"kv_set","args":{"key":"a","value":"\udfff"}})", kNotText},
           // A surrogate pair is text.
           {R"({"token":"t0k3n","cmd":"kv_set","args":{"key":"a","value":"\ud83d\ude00"}})", ""},
           // Without the token, or with another, the call is foreign, whatever its value holds.
           {R"({"cmd":"kv_set","args":{"value":"\ud800"}})", foreign},
           {R"({"token":"guess","cmd":"kv_set","args":{"value":"\ud800"}})", foreign},
           {R"({"token":"guess","cmd":"kv_get"})", foreign},
           {R"({"token":"t0k3n","cmd":5})", foreign},
           {R"({"token":"t0k3n","cmd":"kv_get",)", foreign},
           {"not json", foreign},
       }) {
    BridgeMessage m = read_bridge_message(c.text, kToken);
    EXPECT_EQ(m.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace brenquist
