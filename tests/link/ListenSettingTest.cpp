// BURNWISE_LISTEN=ADDRESS[:PORT] or PORT.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "link/ListenSetting.h"

namespace {

// Runs a table of settings through ParseListenSetting and compares address and port, or the
// refusal, with what is expected. Whatever part the text leaves out comes from the defaults, and
// the port stays text, without leading zeros.
TEST(ListenSetting, ReadsAddressAndPortAndKeepsDefaultsForWhatIsMissing) {
  const ListenSetting defaults{"127.0.0.1", "39399"};
  const struct {
    const char* text;
    // No value means that the whole text is refused. "00080" is read as 80, but the seven digits
    // of "0040000" are refused although 40000 would be a valid port.
    std::optional<ListenSetting> expected;
  } cases[] = {
      {"0.0.0.0", ListenSetting{"0.0.0.0", "39399"}},
      {"0.0.0.0:40000", ListenSetting{"0.0.0.0", "40000"}},
      {":40001", ListenSetting{"127.0.0.1", "40001"}},
      {"localhost:00080", ListenSetting{"localhost", "80"}},
      {"127.0.0.1:0", ListenSetting{"127.0.0.1", "0"}},
      {"127.0.0.1:65535", ListenSetting{"127.0.0.1", "65535"}},
      {"40002", ListenSetting{"127.0.0.1", "40002"}},
      {"0", ListenSetting{"127.0.0.1", "0"}},
      {"65536", std::nullopt},
      {"0040000", std::nullopt},
      {"", std::nullopt},
      {":", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {"127.0.0.1:65536", std::nullopt},
      {"127.0.0.1:123456", std::nullopt},
      {"127.0.0.1:-1", std::nullopt},
      {"127.0.0.1:4x", std::nullopt},
      {"::1", std::nullopt},
      {"a b:1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = ParseListenSetting(c.text, defaults);
    // Stops on a mismatch, so that both sides hold a value below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->address, c.expected->address) << c.text;
      EXPECT_EQ(got->port, c.expected->port) << c.text;
    }
  }
}

}  // namespace
