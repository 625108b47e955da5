// The client's readings and writings that need no link: where the listen
// setting points it, the JSON it makes of an answer, and the marks of the
// burns that have ended.
#include <gtest/gtest.h>

#include <string>

#include "tools/client/EndedBurns.h"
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
      // A refusal has to quote the variable and the offending value, so that the user can see
      // which setting was rejected.
      EXPECT_NE(error.find("BURNWISE_LISTEN=" + shown), std::string::npos) << error;
      continue;
    }
    // This has to be an ASSERT, because the next lines dereference the optional.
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
  // A number written with a point or exponent stays a decimal (1.65e+004 becomes 16500.0), and an
  // integer stays an integer (3). JSON has no NaN or infinity, so both turn into null. The empty
  // children element becomes an empty list.
  EXPECT_EQ(json,
            "{\n  \"name\": \"1 & 2\",\n  \"emptyMass\": 16500.0,\n  \"fuelMass\": null,\n"
            "  \"mainEngineISP\": null,\n  \"initialPosition\": {\n    \"x\": -0.001,\n"
            "    \"y\": 0.1\n  },\n  \"children\": [],\n  \"celBodyId\": 3\n}\n");

  ASSERT_TRUE(
      AnswerJson("<ArrayOfString>\n\t<string/>\n\t<string> x </string>\n"
                 "</ArrayOfString>\n\n",
                 json, error));
  // The same string is reused, so the exact match also shows that the earlier answer is replaced,
  // not appended to. Blanks inside a string element are kept, and an empty one is "" rather than
  // null or a list.
  EXPECT_EQ(json, "[\n  \"\",\n  \" x \"\n]\n");
  ASSERT_TRUE(AnswerJson("<ArrayOfManeuverData/>\n\n", json, error));
  EXPECT_EQ(json, "[]\n");

  EXPECT_FALSE(AnswerJson("<VesselData><name>", json, error));
  EXPECT_NE(error.find("does not parse"), std::string::npos) << error;
  EXPECT_FALSE(AnswerJson("", json, error));
}

// A plan as the module writes it: one that has ended, one under way at
// MJD 55000.5, one still to come, and one without an end.
const std::string kPlan =
    "<ArrayOfManeuverData>\n"
    "\t<ManeuverData>\n\t\t<mjdStart>55000.1</mjdStart>\n\t\t<mjdEnd>55000.2</mjdEnd>\n"
    "\t</ManeuverData>\n"
    "\t<ManeuverData>\n\t\t<mjdStart>55000.4</mjdStart>\n\t\t<mjdEnd>55000.5</mjdEnd>\n"
    "\t</ManeuverData>\n"
    "\t<ManeuverData>\n\t\t<mjdStart>55001</mjdStart>\n\t\t<mjdEnd>55001.1</mjdEnd>\n"
    "\t</ManeuverData>\n"
    "\t<ManeuverData>\n\t\t<mjdStart>55000</mjdStart>\n\t</ManeuverData>\n"
    "</ArrayOfManeuverData>\n";

// Ended as the module passes over a maneuver: once the date is past its
// end, not at the end itself. Nothing else of the document changes.
TEST(ClientEndedBurns, OnlyBurnsWhoseWindowHasPassedAreMarked) {
  const std::string kMark =
      "\n\t\t<!-- ended: its window closed at MJD 55000.2000000000, before MJD 55000.5000000000 "
      "(now); the module keeps it and passes over it -->";
  const std::string marked = MarkEndedInXml(kPlan, 55000.5);
  std::string expected = kPlan;
  // The search finds the first burn, since the list's own tag has "ArrayOf" after its bracket. 14
  // is the length of "<ManeuverData>", which puts the mark directly behind the opening tag.
  expected.insert(expected.find("<ManeuverData>") + 14, kMark);
  EXPECT_EQ(marked, expected);

  // The dates straddle the ends 55000.2, 55000.5 and 55001.1. At 55000.2 exactly nothing is
  // marked, a moment later one burn is. Even at 55002 the count stops at three, because the burn
  // without an end never counts as ended.
  const struct {
    double now;
    size_t marks;
  } kDates[] = {{55000.0, 0}, {55000.2, 0},  {55000.2000001, 1},
                {55000.5, 1}, {55000.51, 2}, {55002, 3}};
  for (const auto& d : kDates) {
    const std::string text = MarkEndedInXml(kPlan, d.now);
    size_t marks = 0;
    for (size_t at = text.find("<!-- ended"); at != std::string::npos;
         at = text.find("<!-- ended", at + 1)) {
      ++marks;
    }
    EXPECT_EQ(marks, d.marks) << d.now;
  }
  // A plan without burns comes back unchanged.
  EXPECT_EQ(MarkEndedInXml("<ArrayOfManeuverData/>\n", 55000.5), "<ArrayOfManeuverData/>\n");
}

TEST(ClientEndedBurns, TheJsonFormSaysEndedForEveryBurn) {
  std::string json, error;
  // The marked XML goes through the same conversion as an answer, so it must still parse once the
  // elements are added.
  ASSERT_TRUE(AnswerJson(MarkEndedAsElements(kPlan, 55000.5), json, error)) << error;
  size_t ended = 0, notEnded = 0;
  for (size_t at = json.find("\"ended\": true"); at != std::string::npos;
       at = json.find("\"ended\": true", at + 1)) {
    ++ended;
  }
  for (size_t at = json.find("\"ended\": false"); at != std::string::npos;
       at = json.find("\"ended\": false", at + 1)) {
    ++notEnded;
  }
  EXPECT_EQ(ended, 1u) << json;
  // One ended burn and three others account for all four in the plan; the one without an end is
  // reported as false, not left out.
  EXPECT_EQ(notEnded, 3u) << json;
}

TEST(ClientEndedBurns, TheVesselsDateIsItsEpochInDays) {
  // The epoch is in seconds: 4752000000 / 86400 = 55000 exactly, so comparing doubles for equality
  // works here. The exponent form must give the same date.
  EXPECT_EQ(VesselMjd("<VesselData><epoch>4752000000</epoch></VesselData>"), 55000.0);
  EXPECT_EQ(VesselMjd("<VesselData><epoch>4.752e+009</epoch></VesselData>"), 55000.0);
  // A missing or unreadable epoch gives no date at all, which callers can tell apart from a date
  // of zero.
  EXPECT_EQ(VesselMjd("<VesselData><name>x</name></VesselData>"), std::nullopt);
  EXPECT_EQ(VesselMjd("<VesselData><epoch>soon</epoch></VesselData>"), std::nullopt);
}

}  // namespace
}  // namespace burnwise::client
