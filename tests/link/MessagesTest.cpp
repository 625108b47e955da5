// Command codes, the plan and target messages and their bad uploads, as the
// worker hands messages to HandleMessage and the post-step answers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/Answer.h"
#include "tests/link/LinkFixture.h"

namespace burnwise::test {
namespace {

// Checks what each command code does to the plan, the target list, the log and the answer. Handle
// and Ask of the base fixture play both sides of the link, so no worker runs and the tests can
// look into core_ directly. The uploads, 03 and 05, want no answer; what became of them shows in
// the store, in the error lines and in the answers to 04 and 06. The helpers below build upload
// documents and spell out the expected plan answer by hand, independently of the program's own
// writer.
constexpr char kEnd = '\x03';

// Takes every value as text and escapes nothing, so a test can put bad numbers, character
// references or raw bytes in any place. The direction is passed as the inner elements, which lets
// a test leave one out or rename it.
std::string Maneuver(const std::string& start, const std::string& end, const std::string& body,
                     const std::string& dir, const std::string& dv) {
  return "<ManeuverData><mjdStart>" + start + "</mjdStart><mjdEnd>" + end +
         "</mjdEnd><refBodyName>" + body + "</refBodyName><thrustDir>" + dir +
         "</thrustDir><deltaV>" + dv + "</deltaV></ManeuverData>";
}

std::string Plan(const std::string& maneuvers) {
  return "<ArrayOfManeuverData>" + maneuvers + "</ArrayOfManeuverData>";
}

const std::string kDir = "<x>0</x><y>1</y><z>0</z>";

// The elements are opened but not closed, so the refusal for depth has to come before the parser
// reaches the end of the data.
std::string Nested(int depth, const std::string& open) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  return text;
}

// The answer to "04" for records given as (start, end, body, x, y, z, dv)
// texts in the printed form.
struct Printed {
  // The numbers must already have the form of the answer, 17 significant digits and a three-digit
  // exponent: 55000.5 is 5.5000500000000000e+004. An empty body stands for a record without one.
  const char *start, *end, *body, *x, *y, *z, *dv;
};
std::string PlanAnswer(const std::vector<Printed>& records) {
  // An empty plan is a single self-closed root element, not an open and a close tag.
  if (records.empty()) return std::string("04<ArrayOfManeuverData/>\n\n") + kEnd;
  std::string text = "04<ArrayOfManeuverData>\n";
  for (const Printed& r : records) {
    const std::string body = *r.body == '\0'
                                 ? "\t\t<refBodyName/>\n"
                                 : "\t\t<refBodyName>" + std::string(r.body) + "</refBodyName>\n";
    text += "\t<ManeuverData>\n\t\t<mjdStart>" + std::string(r.start) + "</mjdStart>\n" +
            "\t\t<mjdEnd>" + r.end + "</mjdEnd>\n" + body + "\t\t<thrustDir>\n" + "\t\t\t<x>" +
            r.x + "</x>\n\t\t\t<y>" + r.y + "</y>\n\t\t\t<z>" + r.z + "</z>\n\t\t</thrustDir>\n" +
            "\t\t<deltaV>" + r.dv + "</deltaV>\n\t</ManeuverData>\n";
  }
  return text + "</ArrayOfManeuverData>\n\n" + kEnd;
}

using MessageCodes = LinkFixture;

TEST_F(MessageCodes, RequestsAreAnsweredUnderTheCodeThatAsked) {
  // The code is read as a number from at most the first two characters. A single digit, a leading
  // space and a plus sign all work, and in "06junk" the rest is ignored. The answer has the
  // two-digit form in every case.
  const struct {
    const char* message;
    const char* code;
  } cases[] = {
      {"04", "04"}, {"4", "04"},      {" 4", "04"}, {"+4", "04"},
      {"06", "06"}, {"06junk", "06"}, {"01", "01"}, {"1", "01"},
  };
  for (const auto& c : cases) {
    const std::string answer = Ask(c.message);
    ASSERT_GE(answer.size(), 3u) << c.message;
    EXPECT_EQ(answer.substr(0, 2), c.code) << c.message;
    EXPECT_EQ(answer.back(), kEnd) << c.message;
    // The client cuts the stream at this byte, so a second one inside the document would split the
    // answer.
    EXPECT_EQ(answer.find(kEnd), answer.size() - 1) << c.message;
    // The kind is cleared once the answer is built; a value left over would look like another
    // request.
    EXPECT_EQ(link_.requestKind.load(), None) << c.message;
  }
}

TEST_F(MessageCodes, EveryMessageIsLoggedAndOthersWantNoAnswer) {
  // The empty text is a message that consists of its terminator alone. It is logged too, as an
  // empty line.
  for (const char* message : {"07", "00", "xx", "", "-1", "99", "7", "0", "08<a/>"}) {
    world_.ClearRecords();
    EXPECT_FALSE(Handle(message)) << message;
    EXPECT_EQ(link_.requestKind.load(), None) << message;
    const std::vector<std::string> lines = world_.LogLines();
    ASSERT_EQ(lines.size(), 1u) << message;
    EXPECT_EQ(lines[0], message);
  }
  // The next message is handled normally.
  EXPECT_EQ(Ask("06").substr(0, 2), "06");
}

TEST_F(MessageCodes, AMessageIsLoggedAsOneLineThatItCannotBreak) {
  const std::string kilobyte(1000, 'k');
  // Control characters, DEL and the backslash are escaped, while the UTF-8 bytes of a name pass
  // unchanged. The cut is made at 1000 bytes of the message, before escaping: the last case shows
  // 2 digits, the line break and 997 letters, then gives the full length, 3 + 15,995 = 15,998.
  const struct {
    std::string message;
    std::string line;
  } cases[] = {
      {"08<a>\nBurnwise Error: forged", "08<a>\\nBurnwise Error: forged"},
      {"08\r\n\t\\x", "08\\r\\n\\t\\\\x"},
      {std::string("08a\0b", 5), "08a\\x00b"},
      {"08\x7F\x01\x1B[2J", "08\\x7F\\x01\\x1B[2J"},
      {"08Zo\xC3\xAB", "08Zo\xC3\xAB"},
      {kilobyte, kilobyte},
      {kilobyte + "x", kilobyte + "... (1001 bytes)"},
      {"08\n" + std::string(15995, 'p'), "08\\n" + std::string(997, 'p') + "... (15998 bytes)"},
  };
  for (const auto& c : cases) {
    world_.ClearRecords();
    EXPECT_FALSE(Handle(c.message));
    const std::vector<std::string> lines = world_.LogLines();
    ASSERT_EQ(lines.size(), 1u) << c.line.substr(0, 40);
    EXPECT_EQ(lines[0], c.line);
  }
}

TEST_F(MessageCodes, FinishAnswerFramesTheDocument) {
  link_.requestKind.store(ManeuverPlan);
  // The document is written behind the place kept for the code, so FinishAnswer can put the code
  // in front without moving anything. Two bytes of code, six of document and the terminator give
  // the length of 9.
  std::copy_n("<d/>\n\n", 6, link_.answer.begin() + kAnswerCodeBytes);
  FinishAnswer(link_, 6);
  EXPECT_EQ(link_.state.load(), AnswerReady);
  EXPECT_EQ(link_.requestKind.load(), None);
  ASSERT_EQ(link_.answerLength, 9);
  EXPECT_EQ(std::string(link_.answer.data(), 9), std::string("04<d/>\n\n") + kEnd);
}

TEST_F(MessageCodes, AnAnswerLargerThanTheBufferGrowsIt) {
  {
    // The store is changed under its lock. The inner block releases the lock before Ask, which has
    // the answer built from the same store.
    auto lock = core_.LockStore();
    for (int i = 0; i < 200; ++i) {
      core_.AppendManeuver(ManeuverData{1.0 * i, 2.0 * i, earthHandle_, {0, 1, 0}, 3});
    }
  }
  const std::string answer = Ask("04");
  // Makes sure that the plan is big enough for the test to mean anything; a smaller answer would
  // fit without growing.
  ASSERT_GT(answer.size(), kAnswerBufferSize);
  EXPECT_EQ(answer.substr(0, 25), "04<ArrayOfManeuverData>\n\t");
  EXPECT_EQ(answer.find(kEnd), answer.size() - 1);
  EXPECT_EQ(answer.substr(answer.size() - 25), "</ArrayOfManeuverData>\n\n" + std::string(1, kEnd));
  std::size_t records = 0;
  // Stepping on by one after each hit keeps the search from finding the same tag again.
  for (std::size_t at = 0; (at = answer.find("<ManeuverData>", at)) != std::string::npos; ++at) {
    ++records;
  }
  EXPECT_EQ(records, 200u);
}

struct BadCase {
  std::string message;
  // A part of the line is enough, since the prefix is checked separately.
  const char* error;  // what the one error line says
};

class UploadFixture : public LinkFixture {
 protected:
  // Each bad upload logs one line that begins with prefix and tells what
  // was wrong, and leaves the answer to readBack as it was.
  template <std::size_t N>
  void ExpectEachRefused(const BadCase (&cases)[N], const std::string& prefix,
                         const std::string& readBack) {
    // The state before the first bad upload is the measure for all cases, so damage done by one
    // would show in the cases after it too.
    const std::string before = Ask(readBack);
    for (const BadCase& c : cases) {
      // Drops the lines of the previous read-back, so the count below is for this upload alone.
      world_.ClearRecords();
      // Good uploads return false as well, so this says nothing about the refusal; the error line
      // and the unchanged answer do.
      EXPECT_FALSE(Handle(c.message));
      const auto errors = Logged("Burnwise Error:");
      ASSERT_EQ(errors.size(), 1u) << c.message;
      // Searching backwards from position 0 can match at the start alone, so this asks whether the
      // line begins with the prefix.
      EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.message << "\n" << errors[0];
      EXPECT_EQ(Ask(readBack), before) << c.message;
    }
  }
};

using PlanMessages = UploadFixture;

TEST_F(PlanMessages, AnUploadComesBackInTheOutboundLayout) {
  const std::string upload = Plan(
      // Another order, extra elements, upper-case X Y Z, white space around numbers.
      "<ManeuverData><deltaV> 12.5 </deltaV><note>x</note><refBodyName>Earth</refBodyName>"
      "<thrustDir><Z>\n0</Z><Y>-1</Y><X>0.25</X></thrustDir><mjdEnd>55000.75</mjdEnd>"
      "<mjdStart>\t55000.5\n</mjdStart></ManeuverData>" +
      Maneuver("55001", "55002", "Sun", kDir, "-3"));
  EXPECT_FALSE(Handle("03" + upload));
  // The records keep the order of the upload, and the body names have become handles by now.
  ASSERT_EQ(core_.plan.size(), 2u);
  EXPECT_EQ(core_.plan.front().refBody, earthHandle_);
  EXPECT_EQ(core_.plan.back().refBody, sunHandle_);
  // The values are chosen to be exact in binary, so the printed digits have no rounding in them.
  // The direction is kept as sent, not scaled to length 1.
  EXPECT_EQ(Ask("04"), PlanAnswer({{"5.5000500000000000e+004", "5.5000750000000000e+004", "Earth",
                                    "2.5000000000000000e-001", "-1.0000000000000000e+000",
                                    "0.0000000000000000e+000", "1.2500000000000000e+001"},
                                   {"5.5001000000000000e+004", "5.5002000000000000e+004", "Sun",
                                    "0.0000000000000000e+000", "1.0000000000000000e+000",
                                    "0.0000000000000000e+000", "-3.0000000000000000e+000"}}));
  EXPECT_TRUE(Logged("Burnwise Error:").empty());
}

TEST_F(PlanMessages, DeclarationAndNamespacesChangeNothing) {
  const std::string maneuver = Maneuver("1", "2", "Earth", kDir, "3");
  ASSERT_FALSE(Handle("03" + Plan(maneuver)));
  const std::string plain = Ask("04");
  // The document starts with a byte order mark right behind the code, then has a declaration, two
  // namespace attributes and line breaks between the elements. The plan must come out the same as
  // from the bare document.
  ASSERT_FALSE(
      Handle("03\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ArrayOfManeuverData "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n  " +
             maneuver + "\r\n</ArrayOfManeuverData>"));
  EXPECT_EQ(Ask("04"), plain);
}

TEST_F(PlanMessages, EveryDecimalFormOfANumberIsRead) {
  ASSERT_FALSE(Handle(
      "03" +
      Plan(Maneuver(" +1.5E+2x", "1e-400", "Earth", "<x>5,25</x><y>\n-.5</y><z>7.</z>", "1e")) +
      ""));
  EXPECT_TRUE(Logged("Burnwise Error:").empty());
  ASSERT_EQ(core_.plan.size(), 1u);
  const ManeuverData& m = core_.plan.front();
  // Reading stops at the first character that cannot continue the number: " +1.5E+2x" gives 150,
  // "5,25" gives 5 because a comma is no decimal point, and "1e" gives 1 because an exponent
  // without digits does not count.
  EXPECT_EQ(m.mjdStart, 150.0);
  // 1e-400 is too small for a double and becomes 0. An overflow such as 1e999 is refused instead,
  // as the bad uploads show.
  EXPECT_EQ(m.mjdEnd, 0.0);
  EXPECT_EQ(m.thrustDir.x, 5.0);
  EXPECT_EQ(m.thrustDir.y, -0.5);
  EXPECT_EQ(m.thrustDir.z, 7.0);
  EXPECT_EQ(m.deltaV, 1.0);
}

TEST_F(PlanMessages, UnknownBodiesKeepTheRecordWithoutABody) {
  // The longest name that is accepted; one of 50 characters makes the whole upload fail.
  const std::string name49(49, 'b');
  ASSERT_FALSE(Handle(
      "03" +
      Plan(Maneuver("1", "2", " Earth", kDir, "0") + Maneuver("1", "2", "earth", kDir, "0") +
           Maneuver("1", "2", name49, kDir, "0") + Maneuver("1", "2", "Earth&#9;", kDir, "0") +
           Maneuver("1", "2", "", kDir, "0") + Maneuver("1", "2", "\xC3\x89rde", kDir, "0"))));
  ASSERT_EQ(core_.plan.size(), 6u);
  // Names are compared exactly, so a leading space, a lower-case letter or a tab at the end is
  // enough to miss Earth. The record stays, with a null body.
  for (const ManeuverData& m : core_.plan) EXPECT_EQ(m.refBody, nullptr);
  const Printed noBody{
      "1.0000000000000000e+000", "2.0000000000000000e+000", "",
      "0.0000000000000000e+000", "1.0000000000000000e+000", "0.0000000000000000e+000",
      "0.0000000000000000e+000"};
  EXPECT_EQ(Ask("04"), PlanAnswer({noBody, noBody, noBody, noBody, noBody, noBody}));
}

TEST_F(PlanMessages, AnUploadReplacesTheWholePlanAndForgetsTheCurrentManeuver) {
  ASSERT_FALSE(Handle("03" + Plan(Maneuver("1", "2", "Earth", kDir, "1") +
                                  Maneuver("3", "4", "Earth", kDir, "2"))));
  {
    auto lock = core_.LockStore();
    // Points into the plan itself. The next upload replaces the records, so a pointer that was
    // kept would refer to one that no longer exists.
    core_.currentManeuver = &core_.plan.back();
  }
  ASSERT_FALSE(Handle("03" + Plan(Maneuver("5", "6", "Sun", kDir, "9"))));
  ASSERT_EQ(core_.plan.size(), 1u);
  EXPECT_EQ(core_.plan.front().mjdStart, 5.0);
  EXPECT_EQ(core_.currentManeuver, nullptr);
  // An empty document is a valid upload that clears the plan, unlike the bare "03" without a root
  // element, which is refused.
  ASSERT_FALSE(Handle("03<ArrayOfManeuverData/>"));
  EXPECT_TRUE(core_.plan.empty());
  EXPECT_EQ(Ask("04"), PlanAnswer({}));
}

TEST_F(PlanMessages, ABadUploadLeavesThePlanAsItWas) {
  const std::string good = Maneuver("1", "2", "Earth", kDir, "3");
  const std::string m2 = "<mjdEnd>2</mjdEnd>";
  // Records are counted by their position in the root, whatever the element is called: a lone
  // MjdStart is maneuver 1, and stray text after one good record is maneuver 2. Byte positions
  // count from 0 after the two-character code. For the first bad name, 21 + 14 + 22 + 18 + 13 = 88
  // bytes come before it, so the broken character after "Ea" is at byte 90.
  const BadCase cases[] = {
      {"03<ArrayOfManeuverData>" + good, "plan upload ignored: unexpected end of data"},
      {"03", "no root element"},
      {"3", "no root element"},
      {"3" + Plan(good), "expected <"},  // one digit: the document loses its first byte
      {"03 just text", "expected <"},
      {"03" + Plan(good +
                   "<ManeuverData><mjdEnd>2</mjdEnd><refBodyName>Earth</refBodyName>"
                   "<thrustDir>" +
                   kDir + "</thrustDir><deltaV>3</deltaV></ManeuverData>"),
       "maneuver 2: no mjdStart"},
      {"03" + Plan("<ManeuverData><mjdStart>1</mjdStart><refBodyName>Earth</refBodyName>"
                   "<thrustDir>" +
                   kDir + "</thrustDir><deltaV>3</deltaV></ManeuverData>"),
       "maneuver 1: no mjdEnd"},
      {"03" + Plan("<ManeuverData><mjdStart>1</mjdStart>" + m2 + "<thrustDir>" + kDir +
                   "</thrustDir><deltaV>3</deltaV></ManeuverData>"),
       "maneuver 1: no refBodyName"},
      {"03" + Plan("<ManeuverData><mjdStart>1</mjdStart>" + m2 +
                   "<refBodyName>Earth</refBodyName><deltaV>3</deltaV></ManeuverData>"),
       "maneuver 1: no thrustDir"},
      {"03" + Plan("<ManeuverData><mjdStart>1</mjdStart>" + m2 +
                   "<refBodyName>Earth</refBodyName><thrustDir>" + kDir +
                   "</thrustDir>"
                   "</ManeuverData>"),
       "maneuver 1: no deltaV"},
      {"03" + Plan(Maneuver("1", "2", "Earth", "<x>0</x><z>0</z>", "3")), "no thrustDir y"},
      {"03" + Plan(Maneuver("1", "2", "Earth", "<x>0</x><y>1</y>", "3")), "no thrustDir z"},
      {"03" + Plan(Maneuver("1", "2", "Earth", "<x>east</x><y>1</y><z>0</z>", "3")),
       "thrustDir x is not a number"},
      {"03" + Plan(Maneuver("soon", "2", "Earth", kDir, "3")), "mjdStart is not a number"},
      {"03" + Plan(Maneuver("1", "2", "Earth", kDir, "")), "deltaV is not a number"},
      {"03" + Plan("<MjdStart>1</MjdStart>"), "maneuver 1: no mjdStart"},
      {"03" + Plan(good + "stray text"), "maneuver 2: text directly inside the root"},
      {"03" + Plan(Maneuver("1", "2", std::string(50, 'b'), kDir, "3")),
       "refBodyName has 50 characters or more"},
      {"03" + std::string(300, '<') + "a", "expected >"},
      {"03" + Plan(Nested(300, "<m>")), "nested deeper"},
      // Numbers the planner never writes.
      {"03" + Plan(Maneuver("inf", "2", "Earth", kDir, "3")), "mjdStart is not a finite number"},
      {"03" + Plan(Maneuver("1", " -Infinity", "Earth", kDir, "3")), "mjdEnd is not a finite"},
      {"03" + Plan(Maneuver("1", "2", "Earth", "<x>0</x><y>NaN</y><z>0</z>", "3")),
       "thrustDir y is not a finite number"},
      {"03" + Plan(Maneuver("1", "2", "Earth", kDir, "1e999")), "deltaV is not a finite number"},
      {"03" + Plan(Maneuver("1", "0x1p16", "Earth", kDir, "3")),
       "mjdEnd is written in hexadecimal"},
      // Text that is not UTF-8, raw or from a character reference.
      {"03" + Plan(Maneuver("1", "2", "Ea\xC3(rth", kDir, "3")), "not UTF-8 at byte 90"},
      {"03<!-- \xFF -->" + Plan(good), "not UTF-8 at byte 5"},
      {"03" + Plan(Maneuver("1", "2", "\xC0\xAF", kDir, "3")), "not UTF-8"},
      {"03" + Plan(Maneuver("1", "2", "\xED\xA0\x80", kDir, "3")), "not UTF-8"},
      {"03" + Plan(Maneuver("1", "2", "\xF4\x90\x80\x80", kDir, "3")), "not UTF-8"},
      {"03" + Plan(Maneuver("1", "2", "&#xD800;", kDir, "3")),
       "a character reference that is not UTF-8"},
      {"03" + Plan(Maneuver("1", "2", "Earth&#0;", kDir, "3")),
       "a character reference to a character XML does not allow"},
      {"03" + Plan(Maneuver("1", "2", "Earth\x02", kDir, "3")), "a character XML does not allow"},
  };
  // The plan to be kept has two records, the first equal to the good one in the cases. An upload
  // that was stored halfway would lose the second, and one that was appended would make the plan
  // longer.
  ASSERT_FALSE(Handle("03" + Plan(good + Maneuver("4", "5", "Sun", kDir, "6"))));
  ExpectEachRefused(cases, "Burnwise Error: plan upload ignored: ", "04");
}

using TargetMessages = UploadFixture;

TEST_F(TargetMessages, NamesRoundTripUnchangedAndEscaped) {
  ASSERT_FALSE(Handle(
      "05<?xml version=\"1.0\"?><ArrayOfString xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
      "<string> ISS </string><string>a&amp;b&lt;c</string><string/><name>&#x4D;ir</name>"
      "</ArrayOfString>"));
  // Spaces around a name and empty names are kept, and references are resolved. The fourth name
  // came in an element called name, so the children of the root are taken whatever they are
  // called.
  EXPECT_EQ(std::vector<std::string>(core_.targets.begin(), core_.targets.end()),
            (std::vector<std::string>{" ISS ", "a&b<c", "", "Mir"}));
  // The names are escaped again on the way out, and every element is now called string.
  EXPECT_EQ(Ask("06"), std::string("06<ArrayOfString>\n"
                                   "\t<string> ISS </string>\n"
                                   "\t<string>a&amp;b&lt;c</string>\n"
                                   "\t<string/>\n"
                                   "\t<string>Mir</string>\n"
                                   "</ArrayOfString>\n\n") +
                           kEnd);
  ASSERT_FALSE(Handle("05<ArrayOfString/>"));
  EXPECT_EQ(Ask("06"), std::string("06<ArrayOfString/>\n\n") + kEnd);
}

TEST_F(TargetMessages, NamesInAnyLanguageAndWithTabsAreKept) {
  ASSERT_FALSE(
      Handle("05<ArrayOfString><string>Zo\xC3\xAB</string><string>&#x1F680;&#xE9;</string>"
             "<string>tab\there</string><string>\xE2\x80\xA8</string></ArrayOfString>"));
  EXPECT_TRUE(Logged("Burnwise Error:").empty());
  // The references are stored as UTF-8, four bytes for U+1F680 and two for U+00E9. A tab is
  // allowed, and U+2028 is not counted as a line break although Unicode calls it a line separator.
  EXPECT_EQ(std::vector<std::string>(core_.targets.begin(), core_.targets.end()),
            (std::vector<std::string>{"Zo\xC3\xAB", "\xF0\x9F\x9A\x80\xC3\xA9", "tab\there",
                                      "\xE2\x80\xA8"}));
}

TEST_F(TargetMessages, ABadUploadLeavesTheTargetsAsTheyWere) {
  // The root tag of 15 bytes and the string tag of 8 put the first character of a name at byte 23.
  // The references beyond U+10FFFF are larger than 32 bits hold: 4294967361 is 2^32 + 65, so a
  // reader that let the value wrap around would take it for the letter A.
  const BadCase cases[] = {
      {"05<ArrayOfString><string>x</string>", "unexpected end of data"},
      {"05", "no root element"},
      {"05<!-- nothing -->", "no root element"},
      {"05<ArrayOfString>loose<string>x</string></ArrayOfString>", "text directly inside the root"},
      // Characters XML does not allow, in every spelling: the peer's reader
      // would refuse the whole answer of "06".
      {"05<ArrayOfString><string>a&#3;b</string></ArrayOfString>",
       "a character reference to a character XML does not allow"},
      {"05<ArrayOfString><string>\xEF\xBF\xBE</string></ArrayOfString>",
       "a character XML does not allow at byte 23"},
      {"05<ArrayOfString><string>\xEF\xBF\xBF</string></ArrayOfString>",
       "a character XML does not allow at byte 23"},
      {"05<ArrayOfString><string>\x1B]0;pwned\x07</string></ArrayOfString>",
       "a character XML does not allow at byte 23"},
      {"05<ArrayOfString><string>&#xFFFE;</string></ArrayOfString>",
       "a character reference to a character XML does not allow"},
      {"05<ArrayOfString><string>&#65535;</string></ArrayOfString>",
       "a character reference to a character XML does not allow"},
      {"05<ArrayOfString><string>&#x100000041;</string></ArrayOfString>",
       "a character reference beyond U+10FFFF at byte 23"},
      {"05<ArrayOfString><string>&#4294967361;</string></ArrayOfString>",
       "a character reference beyond U+10FFFF at byte 23"},
      {"05<ArrayOfString><string>&#x10000FFFE;</string></ArrayOfString>",
       "a character reference beyond U+10FFFF at byte 23"},
      // A double quote would cut the name in the scenario line, and shift
      // every name after it.
      {"05<ArrayOfString><string>ok</string><string>&quot;</string></ArrayOfString>",
       "name 2 has a double quote"},
      {"05<ArrayOfString><string>a&quot; &quot;INJECT</string></ArrayOfString>",
       "name 1 has a double quote"},
      {"05<ArrayOfString><string>say \"hi\"</string></ArrayOfString>", "name 1 has a double quote"},
      {"05<ArrayOfString><string>&#34;</string></ArrayOfString>", "name 1 has a double quote"},
      // A line break would end the scenario line that keeps the names.
      {"05<ArrayOfString><string>ok</string><string>a\nEND</string></ArrayOfString>",
       "name 2 has a line break"},
      {"05<ArrayOfString><string>a&#10;BEGIN_VESSEL x</string></ArrayOfString>",
       "name 1 has a line break"},
      {"05<ArrayOfString><string>a&#xD;b</string></ArrayOfString>", "name 1 has a line break"},
      {"05<ArrayOfString><string>a\r\nb</string></ArrayOfString>", "name 1 has a line break"},
      {"05<ArrayOfString><string>\xFF</string></ArrayOfString>", "not UTF-8 at byte 23"},
      {"05<ArrayOfString><string>&#xDFFF;</string></ArrayOfString>", "not UTF-8"},
  };
  ASSERT_FALSE(Handle("05<ArrayOfString><string>one</string><string>two</string></ArrayOfString>"));
  ExpectEachRefused(cases, "Burnwise Error: target list upload ignored: ", "06");
}

using MessageLogLimitTest = LinkFixture;

// A client's message lines are limited to 300 within a second; the rest are
// counted, and one line at the end of the second (or when the client goes)
// says how many.
TEST_F(MessageLogLimitTest, CountsWhatIsBeyondTheSecondsShare) {
  // A limiter of its own, separate from the one in link_. The time is passed in as seconds, so the
  // test needs no waiting and gives the same result on a slow machine.
  MessageLogLimit limit;
  const auto leftOut = [](int n) {
    return "Burnwise: " + std::to_string(n) +
           " more messages of the client within a second, not logged";
  };
  int admitted = 0;
  // The last call is at 100.8991, so all thousand fall into the second that began at 100.0: 300
  // are admitted and 700 counted.
  for (int i = 0; i < 1000; ++i) admitted += limit.Admit(100.0 + i * 0.0009);
  EXPECT_EQ(admitted, 300);
  EXPECT_TRUE(world_.LogLines().empty());
  // The next second begins with the line for the last, and its own share.
  EXPECT_TRUE(limit.Admit(101.0));
  EXPECT_EQ(world_.LogLines(), std::vector<std::string>{leftOut(700)});
  admitted = 0;
  for (int i = 0; i < 400; ++i) admitted += limit.Admit(101.5);
  // One of the share was used at 101.0, so 299 are left and 101 of the 400 are counted.
  EXPECT_EQ(admitted, 299);
  // A quiet second after it starts afresh; the client's leaving says the rest.
  EXPECT_TRUE(limit.Admit(105.0));
  EXPECT_EQ(world_.LogLines(), (std::vector<std::string>{leftOut(700), leftOut(101)}));
  limit.Flush();
  // Nothing was left out since 105.0, so Flush adds no line.
  EXPECT_EQ(world_.LogLines().size(), 2u);
  // The last of these is one more than the share, and Flush reports it without waiting for the
  // second to pass.
  for (int i = 0; i < 301; ++i) limit.Admit(200.0);
  limit.Flush();
  EXPECT_EQ(world_.LogLines().back(), leftOut(1));
}

// Through the handler, every message is either logged or counted, however
// fast they come.
TEST_F(MessageLogLimitTest, EveryMessageIsLoggedOrCounted) {
  constexpr int kMessages = 5000;
  for (int i = 0; i < kMessages; ++i) Handle("07");
  // Messages counted in the last second have no line yet, and without this call they would be
  // missing from the sum.
  link_.logLimit.Flush();
  long counted = 0;
  for (const std::string& line : Logged(" more messages of the client within a second")) {
    // The number stands directly behind the prefix, and the conversion stops at the space after
    // it.
    counted += std::stol(line.substr(std::string("Burnwise: ").size()));
  }
  const auto logged = static_cast<long>(LoggedExactly("07"));
  // Handling may take longer than a second, and each new second has its own share. The number
  // logged is therefore not fixed; the sum is.
  EXPECT_GE(logged, 300);
  EXPECT_EQ(logged + counted, kMessages);
}

}  // namespace
}  // namespace burnwise::test
