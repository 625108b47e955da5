// The client's readings and writings that need no link: where the listen
// setting points it, and the JSON it makes of an answer.
#include <gtest/gtest.h>

#include <string>

#include "tools/client/JsonAnswer.h"
#include "tools/client/LinkAddress.h"

namespace burnwise::client {
namespace {

TEST(ClientLinkAddress, TheSettingIsReadAsTheModuleReadsIt) {
  const struct {
    const char* setting;
    std::string host;
    int port;  // 0: refused
  } cases[] = {
      {nullptr, "127.0.0.1", 39399},
      {"", "127.0.0.1", 39399},
      {"40000", "127.0.0.1", 40000},
      {":40001", "127.0.0.1", 40001},
      {"10.0.0.2", "10.0.0.2", 39399},
      {"localhost:40002", "localhost", 40002},
      {"0.0.0.0:40003", "0.0.0.0", 40003},
      {"0", "", 0},
      {"host:0", "", 0},
      {"65536", "", 0},
      {"host:", "", 0},
      {"a b:1", "", 0},
      {"host:12x", "", 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto address = LinkAddressFromSetting(c.setting, error);
    const std::string shown = c.setting != nullptr ? c.setting : "(unset)";
    if (c.port == 0) {
      EXPECT_FALSE(address) << shown;
      EXPECT_NE(error.find("BURNWISE_LISTEN=" + shown), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(address) << shown << ": " << error;
    EXPECT_EQ(address->host, c.host) << shown;
    EXPECT_EQ(address->port, c.port) << shown;
  }
}

TEST(ClientJson, StringsAreEscapedAndAlwaysUtf8) {
  const struct {
    std::string text, json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\there\nline\x01", R"("tab\u0009here\u000aline\u0001")"},
      {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x80", "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x80\""},
      {"\xff", R"("\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong '/'
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
      {"end\xe2\x82", R"("end\ufffd\ufffd")"},                // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(ClientJson, AnswersBecomeObjectsListsNumbersAndNulls) {
  std::string json, error;
  ASSERT_TRUE(
      AnswerJson("<VesselData>\n\t<name>1 &amp; 2</name>\n"
                 "\t<emptyMass>1.6500000000000000e+004</emptyMass>\n"
                 "\t<fuelMass>NaN</fuelMass>\n\t<mainEngineISP>-INF</mainEngineISP>\n"
                 "\t<initialPosition>\n\t\t<x>-1.0000000000000000e-003</x>\n"
                 "\t\t<y>0.1</y>\n\t</initialPosition>\n\t<children/>\n"
                 "\t<celBodyId>3</celBodyId>\n</VesselData>\n\n",
                 json, error))
      << error;
  EXPECT_EQ(json,
            "{\n  \"name\": \"1 & 2\",\n  \"emptyMass\": 16500.0,\n  \"fuelMass\": null,\n"
            "  \"mainEngineISP\": null,\n  \"initialPosition\": {\n    \"x\": -0.001,\n"
            "    \"y\": 0.1\n  },\n  \"children\": [],\n  \"celBodyId\": 3\n}\n");

  ASSERT_TRUE(
      AnswerJson("<ArrayOfString>\n\t<string/>\n\t<string> x </string>\n"
                 "</ArrayOfString>\n\n",
                 json, error));
  EXPECT_EQ(json, "[\n  \"\",\n  \" x \"\n]\n");
  ASSERT_TRUE(AnswerJson("<ArrayOfManeuverData/>\n\n", json, error));
  EXPECT_EQ(json, "[]\n");

  EXPECT_FALSE(AnswerJson("<VesselData><name>", json, error));
  EXPECT_NE(error.find("does not parse"), std::string::npos) << error;
  EXPECT_FALSE(AnswerJson("", json, error));
}

}  // namespace
}  // namespace burnwise::client
